// Draws a canvas as drawBitmap (cairo/Rendering.h) does, recording the pass first: a canvas that
// holds nothing but images is composed by the raster module, without loading Cairo; any other is
// drawn by replaying the recording through the graphics module. Each image is decoded once, while
// recording, at the device size the graphics context would decode it at.
#pragma once

#include "platform/cairo/Rendering.h"
#include "platform/images/Bitmap.h"

namespace platform {

// Throws as drawBitmap does.
Bitmap renderBitmap(const Canvas& canvas, const DrawingPass& draw);

}  // namespace platform
