#include "platform/cairo/RasterSurface.h"

namespace platform {
namespace {

// The surface owns its share of the raster through this key and drops it when it goes.
constexpr cairo_user_data_key_t rasterKey{};

void releaseRaster(void* share) {
    const std::unique_ptr<std::shared_ptr<const ImagePixels>> owned(
        static_cast<std::shared_ptr<const ImagePixels>*>(share));
}

}  // namespace

CairoSurface rasterSurface(std::shared_ptr<const ImagePixels> raster) {
    // Cairo takes every surface's pixels as writable; it writes only those of a surface drawn into.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::byte*>(raster->data()));
    CairoSurface surface(cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, raster->width(), raster->height(), raster->stride()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    auto share = std::make_unique<std::shared_ptr<const ImagePixels>>(std::move(raster));
    if (cairo_surface_set_user_data(surface.get(), &rasterKey, share.get(), releaseRaster) !=
        CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    share.release();  // the surface owns it now
    return surface;
}

}  // namespace platform
