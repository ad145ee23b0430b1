#include "platform/cairo/CairoGraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/cairo/RasterSurface.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/SystemColors.h"
#include "platform/images/ImageDecoders.h"
#include "platform/text/TextDrawing.h"

namespace platform {
namespace {

cairo_operator_t cairoOperator(CompositingOperation operation) noexcept {
    switch (operation) {
        case CompositingOperation::sourceOver:
            return CAIRO_OPERATOR_OVER;
        case CompositingOperation::copy:
            return CAIRO_OPERATOR_SOURCE;
        case CompositingOperation::clear:
            return CAIRO_OPERATOR_CLEAR;
    }
    return CAIRO_OPERATOR_OVER;
}

// A quarter ellipse around (cx, cy) from angle `from` to `from` + 90 degrees.
void cornerArc(cairo_t* cairo, double cx, double cy, double xRadius, double yRadius, double from) {
    cairo_save(cairo);
    cairo_translate(cairo, cx, cy);
    cairo_scale(cairo, xRadius, yRadius);
    cairo_arc(cairo, 0, 0, 1, from, from + std::numbers::pi / 2);
    cairo_restore(cairo);
}

// The device pixels that the rectangle covers, which an image need not be decoded beyond; nothing
// on a vector surface, which keeps images at their natural pixel size.
std::optional<PixelSize> targetPixels(cairo_t* cairo, const Rect& rect) {
    cairo_surface_t* target = cairo_get_target(cairo);
    switch (cairo_surface_get_type(target)) {
        case CAIRO_SURFACE_TYPE_PDF:
        case CAIRO_SURFACE_TYPE_SVG:
            return std::nullopt;
        default:
            break;
    }
    // Device space here is before the surface's own scale (pixels per point of a bitmap).
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_matrix_t m;
    cairo_get_matrix(cairo, &m);
    return devicePixels({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, scaleX, scaleY, rect);
}

}  // namespace

CairoGraphicsContext::CairoGraphicsContext(cairo_t* cairo, double height, Appearance appearance)
    : cairo_(cairo), appearance_(appearance) {
    cairo_save(cairo_);
    cairo_translate(cairo_, 0, height);
    cairo_scale(cairo_, 1, -1);
}

CairoGraphicsContext::~CairoGraphicsContext() { cairo_restore(cairo_); }

void CairoGraphicsContext::setFillColor(const Color& color) { fill_ = color; }

void CairoGraphicsContext::setSource(const Color& color) const {
    const RgbaColor rgba = resolvedColor(color, appearance_);
    cairo_set_source_rgba(cairo_, rgba.red, rgba.green, rgba.blue, rgba.alpha);
}

void CairoGraphicsContext::fillRect(const Rect& rect, CompositingOperation operation) {
    if (!isDrawable(rect)) return;
    setSource(fill_);
    cairo_set_operator(cairo_, cairoOperator(operation));
    cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cairo_);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
}

void CairoGraphicsContext::fillRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    if (!isDrawable(rect)) return;
    // As the platform does, radii larger than half a side are cut down to it.
    const double rx = std::clamp(std::isfinite(xRadius) ? xRadius : 0, 0.0, rect.width / 2);
    const double ry = std::clamp(std::isfinite(yRadius) ? yRadius : 0, 0.0, rect.height / 2);
    setSource(fill_);
    if (rx == 0 || ry == 0) {
        cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
    } else {
        const double left = rect.x + rx, right = rect.x + rect.width - rx;
        const double bottom = rect.y + ry, top = rect.y + rect.height - ry;
        constexpr double quarter = std::numbers::pi / 2;
        cairo_new_sub_path(cairo_);
        cornerArc(cairo_, right, bottom, rx, ry, -quarter);
        cornerArc(cairo_, right, top, rx, ry, 0);
        cornerArc(cairo_, left, top, rx, ry, quarter);
        cornerArc(cairo_, left, bottom, rx, ry, 2 * quarter);
        cairo_close_path(cairo_);
    }
    cairo_fill(cairo_);
}

void CairoGraphicsContext::drawString(std::string_view text, const Rect& rect,
                                      const TextAttributes& attributes) {
    // Checked here, so that nothing to draw loads no text library.
    const double size = attributes.font.pointSize;
    if (text.empty() || !isDrawable(rect) || !std::isfinite(size) || size <= 0) return;
    drawText(cairo_, text, rect, attributes,
             resolvedColor(attributes.foregroundColor, appearance_));
}

bool CairoGraphicsContext::drawImage(const Image& image, const Rect& rect) {
    if (!isDrawable(rect)) return true;
    // Decoded for this drawing only; an image that cannot be decoded draws nothing.
    const std::optional<Bitmap> raster =
        rasterForDrawing(image.contents(), targetPixels(cairo_, rect));
    if (!raster) return false;
    const CairoSurface surface = rasterSurface(raster->sharedPixels());
    if (!surface) return false;
    const int pixelWidth = raster->width();
    const int pixelHeight = raster->height();

    cairo_save(cairo_);
    // Image rows run from the top: put the first row at the rectangle's top edge.
    cairo_translate(cairo_, rect.x, rect.y + rect.height);
    cairo_scale(cairo_, rect.width / pixelWidth, -rect.height / pixelHeight);
    cairo_set_source_surface(cairo_, surface.get(), 0, 0);
    // Padding keeps the edges crisp where the stretched image meets the rectangle's border.
    cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
    cairo_rectangle(cairo_, 0, 0, pixelWidth, pixelHeight);
    cairo_fill(cairo_);
    cairo_restore(cairo_);
    return true;
}

}  // namespace platform
