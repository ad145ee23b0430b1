// Pixel memory for Cairo image surfaces: a raster of half a megabyte or more lives in a huge-page
// mapping of its own (PageMapping).
#pragma once

#include "platform/images/ImagePixels.h"

namespace platform {

// A new transparent ARGB32 image surface; Cairo's error surface when it cannot make one.
CairoSurface newArgbSurface(int width, int height);

}  // namespace platform
