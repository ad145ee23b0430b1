// The raster behind a Bitmap, whether drawn or decoded from an image: premultiplied ARGB32 pixels,
// one 32-bit word each in the machine's byte order, rows from the top. These are exactly the bytes
// of a Cairo ARGB32 image surface, so drawing wraps a raster without copying it, and decoding
// needs no drawing library. Shared by every copy and never changed once filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/base/PageMapping.h"

namespace platform {

class ImagePixels {
  public:
    // A transparent raster; nothing when a side is not from 1 to maxBitmapSide pixels or there is
    // no memory for it.
    static std::optional<ImagePixels> transparent(int width, int height);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    // Bytes from the start of one row to the next.
    int stride() const noexcept { return width_ * static_cast<int>(sizeof(std::uint32_t)); }

    const std::byte* data() const noexcept { return memory_.data(); }
    std::uint32_t* row(int y) noexcept { return reinterpret_cast<std::uint32_t*>(rowStart(y)); }
    const std::uint32_t* row(int y) const noexcept {
        return reinterpret_cast<const std::uint32_t*>(rowStart(y));
    }

  private:
    ImagePixels(int width, int height, PageMapping memory) noexcept
        : width_(width), height_(height), memory_(std::move(memory)) {}
    std::byte* rowStart(int y) const noexcept {
        return memory_.data() + static_cast<std::ptrdiff_t>(y) * stride();
    }

    int width_;
    int height_;
    PageMapping memory_;
};

}  // namespace platform
