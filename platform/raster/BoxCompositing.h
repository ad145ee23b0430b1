// Composites a source over the canvas inside a box with fractional edges, as an antialiased fill
// of that box does: whole rows and columns without a mask, the partly covered edges through a
// one-row coverage mask, in the same runs of pixels, so that every pixman call is the one a fill
// of the box makes.
#pragma once

#include <pixman.h>

#include "platform/raster/FixedPoint.h"
#include "platform/raster/SourceImage.h"

namespace platform::raster {

// `box` lies within `bounded`, the pixels it touches on the canvas. False when there is no memory
// for the mask.
bool compositeCoveredBox(pixman_image_t* canvas, const SourceImage& source, const FixedBox& box,
                         const PixelRect& bounded);

// Composites over whole pixels, without a mask.
void compositeAlignedBox(pixman_image_t* canvas, const SourceImage& source, const PixelRect& box);

}  // namespace platform::raster
