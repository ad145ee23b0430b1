// The fonts that text is laid out in with Pango, shared by text drawing and glyph coverage.
#pragma once

#include <pango/pangocairo.h>

#include "platform/base/UniqueCPtr.h"
#include "platform/drawing/Drawing.h"

namespace platform {

// Pango measures in 32-bit fixed point; longer lengths (of absurdly large rectangles or fonts) are
// cut down to the longest it can hold.
inline constexpr double maxPangoLength = 1e6;

template <typename T>
using GObject = UniqueCPtr<T, g_object_unref>;
using FontDescription = UniqueCPtr<PangoFontDescription, pango_font_description_free>;

// The system font at the font's weight and size.
FontDescription fontDescription(const Font& font);

}  // namespace platform
