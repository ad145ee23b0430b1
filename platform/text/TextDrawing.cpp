#include "platform/text/TextDrawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/UniqueCPtr.h"
#include "platform/text/FontLoading.h"
#include "platform/text/PangoFonts.h"
#include "platform/text/ShowableText.h"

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

void drawText(cairo_t* cairo, std::string_view text, const Rect& rect,
              const TextAttributes& attributes, const RgbaColor& color) {
    const double size = attributes.font.pointSize;
    cairo_save(cairo);
    // Text reads downward from the rectangle's top edge.
    cairo_translate(cairo, rect.x, rect.y + rect.height);
    cairo_scale(cairo, 1, -1);
    cairo_rectangle(cairo, 0, 0, rect.width, rect.height);
    cairo_clip(cairo);

    chooseFontConfiguration();
    const GObject<PangoContext> context(pango_cairo_create_context(cairo));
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

    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
    const double height = rect.height * PANGO_SCALE;
    const UniqueCPtr<PangoLayoutIter, pango_layout_iter_free> line(
        pango_layout_get_iter(layout.get()));
    do {
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(line.get(), nullptr, &extents);
        if (extents.y + extents.height > height) break;
        cairo_move_to(
            cairo, static_cast<double>(extents.x) / PANGO_SCALE,
            static_cast<double>(pango_layout_iter_get_baseline(line.get())) / PANGO_SCALE);
        pango_cairo_show_layout_line(cairo, pango_layout_iter_get_line_readonly(line.get()));
    } while (pango_layout_iter_next_line(line.get()));
    cairo_restore(cairo);
}

}  // namespace platform
