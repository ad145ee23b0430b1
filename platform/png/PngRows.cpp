#include "platform/png/PngRows.h"

#include <utility>
#include <vector>

#include "platform/images/StraightPixel.h"

namespace platform {
namespace {

// Each byte less the one above it: it costs next to nothing, and a photograph's rows, which change
// little from one to the next, compress about as well as with the costlier filters.
constexpr std::uint8_t upFilter = 2;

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

bool everyPixelOpaque(const ImagePixels& raster) {
    for (int y = 0; y < raster.height(); ++y) {
        const std::uint32_t* row = raster.row(y);
        for (int x = 0; x < raster.width(); ++x) {
            if (row[x] < 0xff000000) return false;
        }
    }
    return true;
}

std::size_t pngRowsSize(const ImagePixels& raster, bool opaque) {
    return (1 + rowBytesOf(raster, opaque)) * static_cast<std::size_t>(raster.height());
}

void writePngRows(const ImagePixels& raster, bool opaque, std::uint8_t* out) {
    const int width = raster.width();
    const std::size_t rowBytes = rowBytesOf(raster, opaque);
    // The row above the first is zero.
    std::vector<std::uint8_t> above(rowBytes);
    std::vector<std::uint8_t> current(rowBytes);
    for (int y = 0; y < raster.height(); ++y) {
        if (opaque) {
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
