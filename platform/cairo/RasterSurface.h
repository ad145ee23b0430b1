// Cairo image surfaces over the platform's rasters (images/ImagePixels.h), which hold exactly the
// bytes of an ARGB32 image surface: drawing into a raster or from one copies no pixel.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/base/UniqueCPtr.h"
#include "platform/images/ImagePixels.h"

namespace platform {

using CairoSurface = UniqueCPtr<cairo_surface_t, cairo_surface_destroy>;

// An ARGB32 image surface over the raster's pixels, drawn into only while the raster is being
// filled, before anyone shares it. The surface holds a share of the raster, so that neither it nor
// anything Cairo keeps of it outlives the pixels. Null when Cairo cannot make it.
CairoSurface rasterSurface(std::shared_ptr<const ImagePixels> raster);

}  // namespace platform
