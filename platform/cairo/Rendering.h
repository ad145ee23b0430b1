// Runs a drawing pass on a canvas of its own and hands over what it drew: the host's side of a
// drawing context, for the programs. The pass draws through Drawing.h into the current graphics
// context, whose origin is the canvas's bottom-left corner.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/drawing/Geometry.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Bitmap.h"

namespace platform {

using DrawingPass = std::function<void()>;

struct Canvas {
    Size size;         // in points
    double scale = 1;  // pixels per point, for bitmaps
    Appearance appearance = Appearance::light;
};

// The number of pixels that `points` take at `scale`: rounded up, at least one. Nothing when it
// is not finite or more than maxBitmapSide.
std::optional<int> pixelExtent(double points, double scale) noexcept;

struct BitmapExtent {
    int width = 0;
    int height = 0;
};

// The pixels of the canvas drawn as a bitmap: pixelExtent of each side at the canvas's scale.
// Throws std::system_error (invalid argument) when a side has none or the scale is not positive.
BitmapExtent bitmapExtent(const Canvas& canvas);

// Draws the canvas into a bitmap of pixelExtent(width) x pixelExtent(height) pixels, transparent
// where the pass draws nothing. Throws std::system_error when the bitmap cannot be made.
// Defined in Rendering.cpp, in the graphics module; the programs link the forwarder in
// modules/GraphicsForwarding.cpp instead, which loads that module.
Bitmap drawBitmap(const Canvas& canvas, const DrawingPass& draw);

enum class VectorFormat { pdf, svg };

// Draws the canvas as a vector document of its size in points and writes it to the open file.
// Throws std::system_error when writing fails.
// Defined and forwarded as drawBitmap is.
void writeVector(VectorFormat format, const Canvas& canvas, const DrawingPass& draw,
                 int fileDescriptor);

}  // namespace platform
