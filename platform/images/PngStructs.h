// libpng's structures for reading one PNG, owned. libpng reports an error by a long
// jump back into the function that set the jump point (setjmp(png_jmpbuf(png))), which therefore
// holds no object with a destructor; nothing is printed, and warnings are ignored: the caller
// reports a failure itself.
#pragma once

#include <png.h>

namespace platform {

class PngStructs {
  public:
    PngStructs() noexcept;
    ~PngStructs();
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;

    // False when libpng had no memory for them.
    bool valid() const noexcept { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const noexcept { return png_; }
    png_infop info() const noexcept { return info_; }

  private:
    png_structp png_;
    png_infop info_ = nullptr;
};

}  // namespace platform
