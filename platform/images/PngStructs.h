// libpng's structures for reading or writing one PNG, owned. libpng reports an error by a long
// jump back into the function that set the jump point (setjmp(png_jmpbuf(png))), which therefore
// holds no object with a destructor; nothing is printed, and warnings are ignored: the caller
// reports a failure itself.
#pragma once

#include <png.h>

namespace platform {

enum class PngDirection { read, write };

class PngStructs {
  public:
    explicit PngStructs(PngDirection direction) noexcept;
    ~PngStructs();
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;

    // False when libpng had no memory for them.
    bool valid() const noexcept { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const noexcept { return png_; }
    png_infop info() const noexcept { return info_; }

  private:
    PngDirection direction_;
    png_structp png_;
    png_infop info_ = nullptr;
};

}  // namespace platform
