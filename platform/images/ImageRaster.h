// What the image decoders share: the raster they fill (premultiplied ARGB32, ImagePixels).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/images/Bitmap.h"
#include "platform/images/ImagePixels.h"
#include "platform/images/PixelSize.h"

namespace platform {

// A new transparent raster of that size; nothing when none can be made.
std::optional<ImagePixels> newRaster(PixelSize size);

// The raster as a bitmap, the shared handle by which it is drawn and looked at.
inline Bitmap bitmapOf(ImagePixels raster) {
    return Bitmap(std::make_shared<const ImagePixels>(std::move(raster)));
}

// The raster's pixel value of a straight (not premultiplied) colour.
constexpr std::uint32_t premultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                           std::uint8_t alpha) noexcept {
    const auto scale = [alpha](std::uint32_t channel) {
        const std::uint32_t product = channel * alpha + 128;  // rounded channel * alpha / 255
        return (product + (product >> 8)) >> 8;
    };
    return std::uint32_t{alpha} << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

}  // namespace platform
