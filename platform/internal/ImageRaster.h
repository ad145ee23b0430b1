// What the image decoders share: the size limits of a decode, the natural size in points and the
// raster they fill (Cairo's premultiplied ARGB32).
#pragma once

#include <cstdint>

#include "platform/Geometry.h"
#include "platform/internal/ImagePixels.h"

namespace platform {

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The longer side of every raster an image keeps.
inline constexpr std::int64_t maxRasterSide = 4096;
// No decoder holds a full-size raster with more pixels than the largest raster an image keeps.
inline constexpr std::int64_t maxDecodePixels = maxRasterSide * maxRasterSide;

constexpr std::int64_t pixelCount(PixelSize size) noexcept { return size.width * size.height; }
constexpr std::int64_t longerSide(PixelSize size) noexcept {
    return size.width > size.height ? size.width : size.height;
}

// The size itself when its longer side is at most maxSide, else that size scaled down to it,
// keeping the aspect ratio and at least one pixel on each side.
PixelSize fitWithin(PixelSize size, std::int64_t maxSide) noexcept;

// Points of a file's pixels at its resolution in dots per inch (72 when a value is not positive).
Size naturalSize(PixelSize pixels, double dotsPerInchX, double dotsPerInchY) noexcept;

// A new transparent raster of that size; null when Cairo cannot make one.
CairoSurface newRaster(PixelSize size);

// Cairo's pixel value of a straight (not premultiplied) colour.
constexpr std::uint32_t premultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                           std::uint8_t alpha) noexcept {
    const auto scale = [alpha](std::uint32_t channel) {
        const std::uint32_t product = channel * alpha + 128;  // rounded channel * alpha / 255
        return (product + (product >> 8)) >> 8;
    };
    return std::uint32_t{alpha} << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

}  // namespace platform
