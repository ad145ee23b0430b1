#include "platform/images/ImageRaster.h"

#include "platform/images/RasterMemory.h"

namespace platform {

CairoSurface newRaster(PixelSize size) {
    CairoSurface surface =
        newArgbSurface(static_cast<int>(size.width), static_cast<int>(size.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
}

}  // namespace platform
