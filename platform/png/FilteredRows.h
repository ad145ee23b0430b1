// The rows of a raster as a PNG stores them before deflating them: 8-bit RGB when every pixel is
// opaque, else 8-bit RGBA in straight colour (straightPixel), each row led by its filter type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/PageMapping.h"
#include "platform/images/ImagePixels.h"

namespace platform {

class FilteredRows {
  public:
    // Throws std::system_error when there is no memory for the rows.
    explicit FilteredRows(const ImagePixels& raster);

    bool opaque() const noexcept { return opaque_; }
    std::span<const std::uint8_t> bytes() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(memory_.data()), size_};
    }

  private:
    bool opaque_;
    std::size_t size_;
    PageMapping memory_;
};

}  // namespace platform
