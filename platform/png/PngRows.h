// The rows of a raster as a PNG stores them before deflating them: 8-bit RGB when every pixel is
// opaque, else 8-bit RGBA in straight colour (straightPixel), each row led by its filter type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/images/ImagePixels.h"

namespace platform {

bool everyPixelOpaque(const ImagePixels& raster);

// The bytes of the rows, RGB where `opaque`.
std::size_t pngRowsSize(const ImagePixels& raster, bool opaque);

// Writes the rows, pngRowsSize() bytes, to `out`.
void writePngRows(const ImagePixels& raster, bool opaque, std::uint8_t* out);

}  // namespace platform
