// Rasters keep pixels as premultiplied native-endian ARGB words; files and tests want the colour
// itself.
#pragma once

#include <cstdint>

#include "platform/images/Bitmap.h"

namespace platform {

constexpr Pixel straightPixel(std::uint32_t premultiplied) noexcept {
    const std::uint32_t alpha = premultiplied >> 24;
    // Opaque pixels, most of any picture, are their own colour: no division.
    if (alpha == 0xff) {
        return {static_cast<std::uint8_t>(premultiplied >> 16),
                static_cast<std::uint8_t>(premultiplied >> 8),
                static_cast<std::uint8_t>(premultiplied), 0xff};
    }
    const auto straight = [alpha](std::uint32_t channel) {
        return static_cast<std::uint8_t>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
    };
    return {straight((premultiplied >> 16) & 0xff), straight((premultiplied >> 8) & 0xff),
            straight(premultiplied & 0xff), static_cast<std::uint8_t>(alpha)};
}

}  // namespace platform
