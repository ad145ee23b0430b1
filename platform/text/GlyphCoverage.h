// Whether the installed fonts can show a text: the system font and the fonts that text drawing
// falls back to for characters it lacks.
// Only the tests ask; it stays here because it lays text out with Pango as text drawing does.
#pragma once

#include <string_view>

#include "platform/drawing/Drawing.h"

namespace platform {

// The number of glyphs in `text`, laid out in `font` as drawString lays it out, for which no
// installed font has a glyph (each would show as an empty box).
int missingGlyphCount(std::string_view text, const Font& font);

}  // namespace platform
