#include "platform/png/FilteredRows.h"

#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/CocoaError.h"
#include "platform/images/StraightPixel.h"

namespace platform {
namespace {

// Each byte less the one above it: it costs next to nothing, and a photograph's rows, which change
// little from one to the next, compress about as well as with the costlier filters.
constexpr std::uint8_t upFilter = 2;

bool everyPixelOpaque(const ImagePixels& raster) {
    for (int y = 0; y < raster.height(); ++y) {
        const std::uint32_t* row = raster.row(y);
        for (int x = 0; x < raster.width(); ++x) {
            if (row[x] < 0xff000000) return false;
        }
    }
    return true;
}

// Opaque pixels are their own colour (see straightPixel); the alpha byte is left out: a quarter
// less to compress.
void rgbRow(const std::uint32_t* source, int width, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        std::uint8_t* out = row + 3 * x;
        out[0] = static_cast<std::uint8_t>(source[x] >> 16);
        out[1] = static_cast<std::uint8_t>(source[x] >> 8);
        out[2] = static_cast<std::uint8_t>(source[x]);
    }
}

void straightRgbaRow(const std::uint32_t* source, int width, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        const Pixel pixel = straightPixel(source[x]);
        std::uint8_t* out = row + 4 * x;
        out[0] = pixel.red;
        out[1] = pixel.green;
        out[2] = pixel.blue;
        out[3] = pixel.alpha;
    }
}

std::size_t rowBytesOf(const ImagePixels& raster, bool opaque) {
    return static_cast<std::size_t>(opaque ? 3 : 4) * static_cast<std::size_t>(raster.width());
}

}  // namespace

FilteredRows::FilteredRows(const ImagePixels& raster)
    : opaque_(everyPixelOpaque(raster)),
      size_((1 + rowBytesOf(raster, opaque_)) * static_cast<std::size_t>(raster.height())),
      memory_(size_, size_ >= PageMapping::hugeFrom) {
    if (memory_.empty()) throwSystemError(std::errc::not_enough_memory);
    const int width = raster.width();
    const std::size_t rowBytes = rowBytesOf(raster, opaque_);
    // The row above the first is zero.
    std::vector<std::uint8_t> above(rowBytes);
    std::vector<std::uint8_t> current(rowBytes);
    auto* out = reinterpret_cast<std::uint8_t*>(memory_.data());
    for (int y = 0; y < raster.height(); ++y) {
        if (opaque_) {
            rgbRow(raster.row(y), width, current.data());
        } else {
            straightRgbaRow(raster.row(y), width, current.data());
        }
        *out++ = upFilter;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            out[i] = static_cast<std::uint8_t>(current[i] - above[i]);
        }
        out += rowBytes;
        std::swap(above, current);
    }
}

}  // namespace platform
