// Pixel memory for Cairo image surfaces. Every page of fresh memory costs a fault on first touch,
// which on these machines costs more than filling it; a raster of a megabyte or more therefore
// lives in transparent huge pages, a fault for each two megabytes.
#pragma once

#include "platform/images/ImagePixels.h"

namespace platform {

// A new transparent ARGB32 image surface; Cairo's error surface when it cannot make one.
CairoSurface newArgbSurface(int width, int height);

}  // namespace platform
