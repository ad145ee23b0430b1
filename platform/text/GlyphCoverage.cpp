/*
 * Counts, through the same Pango layout text drawing uses, the glyphs no installed font covers.
 */
#include "platform/text/GlyphCoverage.h"

#include <string>

#include "platform/base/DisplayText.h"
#include "platform/text/FontLoading.h"
#include "platform/text/PangoFonts.h"

namespace platform {

int missingGlyphCount(std::string_view text, const Font& font) {
    // Choosing the configuration before the default font map is first fetched makes the count use
    // the fonts drawing would.
    chooseFontConfiguration();
    const GObject<PangoContext> context(
        pango_font_map_create_context(pango_cairo_font_map_get_default()));
    const GObject<PangoLayout> layout(pango_layout_new(context.get()));
    pango_layout_set_font_description(layout.get(), fontDescription(font).get());
    const std::string valid = displayText(text);
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));
    return pango_layout_get_unknown_glyphs_count(layout.get());
}

}  // namespace platform
