#include "platform/text/PangoFonts.h"

#include <algorithm>

namespace platform {
namespace {

// The desktop's interface font, through fontconfig; Pango falls back per character to any font
// that has the glyph, so titles in every script show.
constexpr const char* systemFontFamilies = "system-ui, sans-serif";

}  // namespace

FontDescription fontDescription(const Font& font) {
    FontDescription description(pango_font_description_new());
    pango_font_description_set_family(description.get(), systemFontFamilies);
    pango_font_description_set_weight(description.get(), font.weight == FontWeight::semibold
                                                             ? PANGO_WEIGHT_SEMIBOLD
                                                             : PANGO_WEIGHT_NORMAL);
    // Absolute: one point is one user unit, whatever resolution Pango assumes.
    pango_font_description_set_absolute_size(
        description.get(), std::min(font.pointSize, maxPangoLength) * PANGO_SCALE);
    return description;
}

}  // namespace platform
