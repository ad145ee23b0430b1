// String drawing into a rectangle with Pango: laid out from the rectangle's top edge, wrapped to
// its width, aligned as the paragraph style says; lines that do not fit whole within its height
// are left out, and nothing shows beyond its edges.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/UniqueCPtr.h"
#include "platform/cairo/CairoGraphicsContext.h"
#include "platform/cairo/FontLoading.h"
#include "platform/cairo/PangoFonts.h"
#include "platform/cairo/ShowableText.h"

namespace platform {
namespace {

// Rendering set here rather than taken from fontconfig's settings, so that the pixels are the
// same on every system and in every sandbox: no hinting, which would also move the outlines
// differently at each pixel scale, and grey antialiasing, which knows no subpixel order. Layout in
// user units that does not depend on the pixel scale, so a card at scale 2 breaks its lines where
// the card at scale 1 does.
void setRendering(PangoContext* context) {
    const UniqueCPtr<cairo_font_options_t, cairo_font_options_destroy> options(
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
    const GObject<PangoContext> context(pango_cairo_create_context(cairo_));
    setRendering(context.get());
    const GObject<PangoLayout> layout(pango_layout_new(context.get()));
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
    const UniqueCPtr<PangoLayoutIter, pango_layout_iter_free> line(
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

}  // namespace platform
