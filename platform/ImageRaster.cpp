/*
 * Chooses the pixel sizes that rasters are decoded and drawn at, with the longer side capped. It
 * also turns pixel counts into points by resolution and allocates the Cairo surface that a raster
 * fills.
 */
#include "platform/internal/ImageRaster.h"

#include <algorithm>

#include "platform/internal/RasterMemory.h"

namespace platform {

PixelSize fitWithin(PixelSize size, std::int64_t maxSide) noexcept {
    const std::int64_t longer = longerSide(size);
    if (longer <= maxSide) return size;
    const auto scaled = [&](std::int64_t side) {
        // side * maxSide / longer, rounded; sides below 2^31 keep the product far from overflow.
        return std::max<std::int64_t>(1, (side * maxSide * 2 + longer) / (longer * 2));
    };
    // For 8000x3000 with maxSide 4096: (65536000+8000)/16000 gives 4096, and (24576000+8000)/16000
    // gives 1536. The max keeps a very thin side at 1.
    return {scaled(size.width), scaled(size.height)};
}

PixelSize drawingSize(PixelSize image, std::optional<PixelSize> target) noexcept {
    if (!target) return fitWithin(image, maxRasterSide);
    const auto side = [](std::int64_t wanted, std::int64_t natural) {
        // The requested side, but never larger than the image's own side, and never below 1.
        return std::max<std::int64_t>(1, std::min(wanted, natural));
    };
    return fitWithin({side(target->width, image.width), side(target->height, image.height)},
                     maxRasterSide);
}

Size naturalSize(PixelSize pixels, double dotsPerInchX, double dotsPerInchY) noexcept {
    const auto points = [](std::int64_t count, double dotsPerInch) {
        const auto value = static_cast<double>(count);
        // A resolution of 0 or less maps one pixel to one point.
        return dotsPerInch > 0 ? value * 72.0 / dotsPerInch : value;
    };
    return {points(pixels.width, dotsPerInchX), points(pixels.height, dotsPerInchY)};
}

CairoSurface newRaster(PixelSize size) {
    CairoSurface surface =
        newArgbSurface(static_cast<int>(size.width), static_cast<int>(size.height));
    // A failed allocation yields null instead of a surface in an error state.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
}

}  // namespace platform
