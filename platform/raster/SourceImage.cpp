#include "platform/raster/SourceImage.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/raster/BoxConvolution.h"

namespace platform::raster {
namespace {

enum class Filter { nearest, bilinear, box };

// The largest translation, and matrix entry, that pixman's 16.16 numbers take with room for the
// deltas between pixels.
constexpr double pixmanMaxInt = 32767;
constexpr double unityTolerance = 1.0 / 256;
constexpr int rectMin = INT_MIN >> 8;
constexpr int rectMax = INT_MAX >> 8;

// A determinant of one and either axis-aligned or a quarter turn, within one 24.8 step.
bool hasUnityScale(const AffineTransform& m) {
    const double det = m.determinant();
    if (std::fabs(det * det - 1.0) >= unityTolerance) return false;
    return (std::fabs(m.xy) < unityTolerance && std::fabs(m.yx) < unityTolerance) ||
           (std::fabs(m.xx) < unityTolerance && std::fabs(m.yy) < unityTolerance);
}

// Source pixels map one to one onto device pixels.
bool isPixelExact(const AffineTransform& m) {
    return hasUnityScale(m) && fixedIsInteger(fixedFromDouble(m.x0)) &&
           fixedIsInteger(fixedFromDouble(m.y0));
}

// Bilinear filtering serves one axis of the inverse transform (x, y; translation t) that enlarges,
// reduces by less than three quarters, or halves exactly along the axis at a whole-pixel offset.
bool bilinearServes(double x, double y, double t) {
    const double h = x * x + y * y;
    if (h < 1.0 / (0.75 * 0.75)) return true;
    return h > 3.99 && h < 4.01 && fixedFromDouble(x * y) == 0 &&
           fixedIsInteger(fixedFromDouble(t));
}

Filter filterFor(const AffineTransform& m) {
    if (isPixelExact(m)) return Filter::nearest;
    if (bilinearServes(m.xx, m.xy, m.x0) && bilinearServes(m.yx, m.yy, m.y0)) {
        return Filter::bilinear;
    }
    return Filter::box;
}

// Whether the transform, offset by (offsetX, offsetY), is a translation pixman takes as whole
// pixels; the offsets become that translation then. Nearest sampling rounds a fractional one.
bool isPixelTranslation(const AffineTransform& m, Filter filter, int& offsetX, int& offsetY) {
    if (!m.isTranslation()) return false;
    if (m.x0 == 0 && m.y0 == 0) return true;
    double tx = m.x0 + offsetX;
    double ty = m.y0 + offsetY;
    if (filter == Filter::nearest) {
        tx = std::ceil(tx - .5);
        ty = std::ceil(ty - .5);
    } else if (tx != std::floor(tx) || ty != std::floor(ty)) {
        return false;
    }
    if (std::fabs(tx) > pixmanMaxInt || std::fabs(ty) > pixmanMaxInt) return false;
    offsetX = static_cast<int>(tx);
    offsetY = static_cast<int>(ty);
    return true;
}

// The source pixels that sampling over `area` may read: the corner pixels' centres taken through
// the transform, widened by the filter's reach and rounded out.
PixelRect sampledArea(const AffineTransform& m, Filter filter, const PixelRect& area) {
    if (m.isIdentity()) return area;
    double x1 = area.x + 0.5, y1 = area.y + 0.5;
    double x2 = x1 + (area.width - 1), y2 = y1 + (area.height - 1);
    // The transforms here only scale and translate: the corners stay corners.
    if (m.xx != 1) std::tie(x1, x2) = std::minmax(x1 * m.xx, x2 * m.xx);
    if (m.x0 != 0) {
        x1 += m.x0;
        x2 += m.x0;
    }
    if (m.yy != 1) std::tie(y1, y2) = std::minmax(y1 * m.yy, y2 * m.yy);
    if (m.y0 != 0) {
        y1 += m.y0;
        y2 += m.y0;
    }
    const auto reach = [filter](double scale) {
        switch (filter) {
            case Filter::nearest:
                return 0.004;
            case Filter::bilinear:
                return 0.495;
            case Filter::box:
                break;
        }
        if (scale <= 1.0) return 0.495;
        if (scale >= 16.0) return 7.92;
        return scale * 0.495;
    };
    const double padX = reach(std::hypot(m.xx, m.xy));
    const double padY = reach(std::hypot(m.yx, m.yy));
    const double left = std::max(std::floor(x1 - padX), double{rectMin});
    const double top = std::max(std::floor(y1 - padY), double{rectMin});
    const double right = std::min(std::floor(x2 + padX) + 1.0, double{rectMax});
    const double bottom = std::min(std::floor(y2 + padY) + 1.0, double{rectMax});
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// One pixel of the raster as a solid colour, its channels widened from 8 to 16 bits.
PixmanImage solidPixel(const ImagePixels& raster, int x, int y) {
    const std::uint32_t pixel = raster.row(y)[x];
    pixman_color_t color{};
    color.alpha = static_cast<std::uint16_t>((pixel >> 24) | (pixel >> 16 & 0xff00));
    if (color.alpha != 0) {
        color.red = static_cast<std::uint16_t>((pixel >> 16 & 0xff) | (pixel >> 8 & 0xff00));
        color.green = static_cast<std::uint16_t>((pixel >> 8 & 0xff) | (pixel & 0xff00));
        color.blue = static_cast<std::uint16_t>((pixel & 0xff) | (pixel << 8 & 0xff00));
    }
    return PixmanImage(pixman_image_create_solid_fill(&color));
}

// The transform in 16.16, then its translation corrected until it takes (xc, yc) where the exact
// transform does, which the rounding of the other entries would otherwise move.
std::optional<pixman_transform_t> pixmanTransform(const AffineTransform& m, double xc, double yc) {
    pixman_transform_t t{
        {{fixed16FromDouble(m.xx), fixed16FromDouble(m.xy), fixed16FromDouble(m.x0)},
         {fixed16FromDouble(m.yx), fixed16FromDouble(m.yy), fixed16FromDouble(m.y0)},
         {0, 0, pixman_fixed_1}}};
    if (hasUnityScale(m)) return t;
    for (const double entry : {m.xx, m.xy, m.x0, m.yx, m.yy, m.y0}) {
        if (std::fabs(entry) > pixmanMaxInt) return std::nullopt;
    }
    const std::optional<AffineTransform> inverse = m.inverted();
    if (!inverse) return t;
    for (int attempt = 0; attempt < 5; ++attempt) {
        pixman_vector_t v{{fixed16FromDouble(xc), fixed16FromDouble(yc), pixman_fixed_1}};
        if (!pixman_transform_point_3d(&t, &v)) return t;
        double x = pixman_fixed_to_double(v.vector[0]);
        double y = pixman_fixed_to_double(v.vector[1]);
        inverse->applyToPoint(x, y);
        x -= xc;
        y -= yc;
        m.applyToDistance(x, y);
        const std::int32_t dx = fixed16FromDouble(x);
        const std::int32_t dy = fixed16FromDouble(y);
        t.matrix[0][2] -= dx;
        t.matrix[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return t;
}

// Splits the transform's translation between pixman's transform and whole-pixel offsets, so that
// both stay small, then converts the transform. Nothing when pixman cannot hold it.
std::optional<pixman_transform_t> splitTransform(const AffineTransform& pattern, double xc,
                                                 double yc, int& offsetX, int& offsetY) {
    AffineTransform m = pattern.translated(offsetX, offsetY);
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        // The translation (tx, ty) that, applied first, leaves the smallest translation after.
        double tx = m.x0, ty = m.y0;
        double norm = std::max(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < DBL_EPSILON) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                const double candidate = std::max(std::fabs(x), std::fabs(y));
                if (norm > candidate) {
                    norm = candidate;
                    tx = x;
                    ty = y;
                }
            }
        }
        tx = std::floor(tx);
        ty = std::floor(ty);
        offsetX = static_cast<int>(-tx);
        offsetY = static_cast<int>(-ty);
        m = m.translated(tx, ty);
    } else {
        offsetX = 0;
        offsetY = 0;
    }
    return pixmanTransform(m, xc, yc);
}

bool setFilter(pixman_image_t* image, Filter filter, const AffineTransform& m) {
    switch (filter) {
        case Filter::nearest:
            return pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        case Filter::bilinear:
            return pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        case Filter::box:
            break;
    }
    // The box spans the area that one device pixel covers in the source, within 1 to 16 pixels;
    // below 4/3 it matches the bilinear filter.
    const auto span = [](double scale) {
        if (!(scale < 0x7FFF)) scale = 0x7FFF;
        if (scale > 16.0) scale = 16.0;
        if (scale < 1.0 / 0.75) scale = 1.0;
        return scale;
    };
    const std::vector<pixman_fixed_t> params =
        boxConvolution(span(std::hypot(m.xx, m.xy)), span(std::hypot(m.yx, m.yy)));
    return pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(),
                                   static_cast<int>(params.size()));
}

}  // namespace

std::optional<SourceImage> sourceImage(const ImagePixels& raster, AffineTransform deviceToRaster,
                                       const PixelRect& bounded) {
    const Filter filter = filterFor(deviceToRaster);
    int tx = 0, ty = 0;
    if (isPixelTranslation(deviceToRaster, filter, tx, ty)) {
        deviceToRaster.x0 = tx;
        deviceToRaster.y0 = ty;
    }

    // A single source pixel inside the raster is all that is read: a solid colour.
    const PixelRect sample = sampledArea(deviceToRaster, filter, bounded);
    if (sample.width == 1 && sample.height == 1 && sample.x >= 0 && sample.y >= 0 &&
        sample.x < raster.width() && sample.y < raster.height()) {
        PixmanImage solid = solidPixel(raster, sample.x, sample.y);
        if (!solid) return std::nullopt;
        return SourceImage{std::move(solid)};
    }

    // Pixman reads a source's pixels and never writes them.
    auto* bits = reinterpret_cast<std::uint32_t*>(const_cast<std::byte*>(raster.data()));
    SourceImage source{PixmanImage(pixman_image_create_bits(
        PIXMAN_a8r8g8b8, raster.width(), raster.height(), bits, raster.stride()))};
    if (!source.image) return std::nullopt;
    pixman_image_t* image = source.image.get();

    if (isPixelTranslation(deviceToRaster, filter, source.offsetX, source.offsetY)) {
        // Whole pixels need no transform, and no filter gives anything but the pixels themselves.
        if (!pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0)) return std::nullopt;
    } else {
        const std::optional<pixman_transform_t> transform =
            splitTransform(deviceToRaster, bounded.x + bounded.width / 2.,
                           bounded.y + bounded.height / 2., source.offsetX, source.offsetY);
        if (!transform || !pixman_image_set_transform(image, &*transform) ||
            !setFilter(image, filter, deviceToRaster)) {
            return std::nullopt;
        }
    }
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    return source;
}

}  // namespace platform::raster
