// String drawing into a rectangle with Pango, for the Cairo graphics context. It sits in a module
// of its own (see modules/), so that work that draws no text never loads Pango, HarfBuzz or the
// font configuration.
#pragma once

#include <string_view>

#include "platform/drawing/Drawing.h"

// As Cairo declares it, so that the modules' tables name it without Cairo's headers.
typedef struct _cairo cairo_t;

namespace platform {

// Draws `text` with `cairo`, whose user space is in points with y growing downward, into `rect`
// (with its bottom edge at rect.y, as the graphics context's flipped space has it) in `color`:
// laid out from the rectangle's top edge, wrapped to its width, aligned as the paragraph style
// says; lines that do not fit whole within its height are left out, and nothing shows beyond its
// edges. The caller checks that there is something to draw.
// Defined in TextDrawing.cpp, in the text module; the programs and the graphics module link the
// forwarder in modules/TextForwarding.cpp instead, which loads that module.
void drawText(cairo_t* cairo, std::string_view text, const Rect& rect,
              const TextAttributes& attributes, const RgbaColor& color);

}  // namespace platform
