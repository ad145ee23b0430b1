// The raster behind a Bitmap, whether drawn or decoded from an image: a Cairo image surface
// (premultiplied ARGB32), shared by every copy and never changed once filled.
#pragma once

#include <cairo.h>

#include "platform/base/UniqueCPtr.h"

namespace platform {

using CairoSurface = UniqueCPtr<cairo_surface_t, cairo_surface_destroy>;

struct ImagePixels {
    CairoSurface surface;
};

}  // namespace platform
