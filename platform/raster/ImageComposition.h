// A canvas that holds nothing but images, composed without a drawing library: each image's raster
// stretched over its rectangle with pixman, pixel for pixel as the Cairo graphics context draws it
// (cairo/CairoGraphicsContext.h).
#pragma once

#include <span>

#include "platform/drawing/Geometry.h"
#include "platform/images/Bitmap.h"

namespace platform {

// A decoded raster and the rectangle it is drawn over, in points in the system's coordinates.
struct PlacedImage {
    Bitmap raster;
    Rect rect;
};

// A canvas of `width` x `height` pixels, `scale` pixels per point, `heightPoints` points high.
struct RasterCanvas {
    int width = 0;
    int height = 0;
    double scale = 1;
    double heightPoints = 0;
};

// The canvas, transparent, with the images composed over it in order. Throws std::system_error
// when there is no memory for it.
// Defined in ImageComposition.cpp, in the raster module; the programs link the forwarder in
// modules/RasterForwarding.cpp instead, which loads that module.
Bitmap composeImages(const RasterCanvas& canvas, std::span<const PlacedImage> images);

}  // namespace platform
