// String drawing into a rectangle with Pango: laid out from the rectangle's top edge, wrapped to
// its width, aligned as the paragraph style says; lines that do not fit whole within its height
// are left out, and nothing shows beyond its edges.
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/base/DisplayText.h"
#include "platform/cairo/CairoGraphicsContext.h"
#include "platform/cairo/FontLoading.h"
#include "platform/cairo/GlyphCoverage.h"
#include "platform/cairo/ShowableText.h"

namespace platform {
namespace {

struct GObjectRelease {
    void operator()(void* object) const noexcept { g_object_unref(object); }
};
struct FontDescriptionRelease {
    void operator()(PangoFontDescription* description) const noexcept {
        pango_font_description_free(description);
    }
};
struct FontOptionsRelease {
    void operator()(cairo_font_options_t* options) const noexcept {
        cairo_font_options_destroy(options);
    }
};
struct LayoutIterRelease {
    void operator()(PangoLayoutIter* iter) const noexcept { pango_layout_iter_free(iter); }
};

// The desktop's interface font, through fontconfig; Pango falls back per character to any font
// that has the glyph, so titles in every script show.
constexpr const char* systemFontFamilies = "system-ui, sans-serif";

// Pango measures in 32-bit fixed point; longer lengths (of absurdly large rectangles or fonts) are
// cut down to the longest it can hold.
constexpr double maxPangoLength = 1e6;

std::unique_ptr<PangoFontDescription, FontDescriptionRelease> fontDescription(const Font& font) {
    std::unique_ptr<PangoFontDescription, FontDescriptionRelease> description(
        pango_font_description_new());
    pango_font_description_set_family(description.get(), systemFontFamilies);
    pango_font_description_set_weight(description.get(), font.weight == FontWeight::semibold
                                                             ? PANGO_WEIGHT_SEMIBOLD
                                                             : PANGO_WEIGHT_NORMAL);
    // Absolute: one point is one user unit, whatever resolution Pango assumes.
    pango_font_description_set_absolute_size(
        description.get(), std::min(font.pointSize, maxPangoLength) * PANGO_SCALE);
    return description;
}

// Rendering set here rather than taken from fontconfig's settings, so that the pixels are the
// same on every system and in every sandbox: no hinting, which would also move the outlines
// differently at each pixel scale, and grey antialiasing, which knows no subpixel order. Layout in
// user units that does not depend on the pixel scale, so a card at scale 2 breaks its lines where
// the card at scale 1 does.
void setRendering(PangoContext* context) {
    const std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(
        cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options.get());
}

}  // namespace

void CairoGraphicsContext::drawString(std::string_view text, const Rect& rect,
                                      const TextAttributes& attributes) {
    const double size = attributes.font.pointSize;
    if (text.empty() || !isDrawable(rect) || !std::isfinite(size) || size <= 0) return;

    cairo_save(cairo_);
    // Text reads downward from the rectangle's top edge.
    cairo_translate(cairo_, rect.x, rect.y + rect.height);
    cairo_scale(cairo_, 1, -1);
    cairo_rectangle(cairo_, 0, 0, rect.width, rect.height);
    cairo_clip(cairo_);

    chooseFontConfiguration();
    const std::unique_ptr<PangoContext, GObjectRelease> context(pango_cairo_create_context(cairo_));
    setRendering(context.get());
    const std::unique_ptr<PangoLayout, GObjectRelease> layout(pango_layout_new(context.get()));
    pango_layout_set_font_description(layout.get(), fontDescription(attributes.font).get());
    pango_layout_set_width(layout.get(),
                           static_cast<int>(std::min(rect.width, maxPangoLength) * PANGO_SCALE));
    // Lines break between words; only a word longer than a whole line is broken inside.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(),
                               attributes.paragraphStyle.alignment() == TextAlignment::center
                                   ? PANGO_ALIGN_CENTER
                                   : PANGO_ALIGN_LEFT);
    const std::string valid = showablePart(text, rect, size);
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));

    setSource(attributes.foregroundColor);
    const double height = rect.height * PANGO_SCALE;
    const std::unique_ptr<PangoLayoutIter, LayoutIterRelease> line(
        pango_layout_get_iter(layout.get()));
    do {
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(line.get(), nullptr, &extents);
        if (extents.y + extents.height > height) break;
        cairo_move_to(
            cairo_, static_cast<double>(extents.x) / PANGO_SCALE,
            static_cast<double>(pango_layout_iter_get_baseline(line.get())) / PANGO_SCALE);
        pango_cairo_show_layout_line(cairo_, pango_layout_iter_get_line_readonly(line.get()));
    } while (pango_layout_iter_next_line(line.get()));
    cairo_restore(cairo_);
}

int missingGlyphCount(std::string_view text, const Font& font) {
    chooseFontConfiguration();
    const std::unique_ptr<PangoContext, GObjectRelease> context(
        pango_font_map_create_context(pango_cairo_font_map_get_default()));
    const std::unique_ptr<PangoLayout, GObjectRelease> layout(pango_layout_new(context.get()));
    pango_layout_set_font_description(layout.get(), fontDescription(font).get());
    const std::string valid = displayText(text);
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));
    return pango_layout_get_unknown_glyphs_count(layout.get());
}

}  // namespace platform
