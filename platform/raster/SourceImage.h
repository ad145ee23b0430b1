// A raster as pixman's source for one image drawn over a canvas: its pixels under the transform
// from device space to the raster's pixels, padded at its edges, with the filter the scale calls
// for. The pixels of the composite depend on each of these choices, down to the 16.16 rounding of
// the transform and the weights of the filter.
#pragma once

#include <pixman.h>

#include <optional>

#include "platform/base/UniqueCPtr.h"
#include "platform/drawing/AffineTransform.h"
#include "platform/images/ImagePixels.h"
#include "platform/raster/FixedPoint.h"

namespace platform::raster {

using PixmanImage = UniqueCPtr<pixman_image_t, pixman_image_unref>;

struct SourceImage {
    PixmanImage image;
    // Added to a device pixel's coordinates to give the source image's.
    int offsetX = 0;
    int offsetY = 0;
};

// The source for drawing `raster` where `deviceToRaster` takes device space to its pixels, over
// the device pixels `bounded`. Nothing when pixman cannot represent the transform or has no
// memory.
std::optional<SourceImage> sourceImage(const ImagePixels& raster, AffineTransform deviceToRaster,
                                       const PixelRect& bounded);

}  // namespace platform::raster
