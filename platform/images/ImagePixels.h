// The raster behind a Bitmap, whether drawn or decoded from an image: a Cairo image surface
// (premultiplied ARGB32), shared by every copy and never changed once filled.
#pragma once

#include <cairo.h>

#include <memory>

namespace platform {

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

struct ImagePixels {
    CairoSurface surface;
};

}  // namespace platform
