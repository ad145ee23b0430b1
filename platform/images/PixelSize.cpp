/*
 * Works out the pixel sizes that decoding aims at. drawingSize bounds a target by the image and by
 * maxRasterSide. jpegScale calls drawingSize twice: once without a target, to refuse images whose
 * full decode is too large, and once with it, to pick libjpeg's denominator.
 */
#include "platform/images/PixelSize.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr std::int64_t divideRoundingUp(std::int64_t value, std::int64_t divisor) {
    // Ceiling division for a positive divisor: a side of 100 at an eighth gives 13.
    return (value + divisor - 1) / divisor;
}

}  // namespace

PixelSize fitWithin(PixelSize size, std::int64_t maxSide) noexcept {
    const std::int64_t longer = longerSide(size);
    if (longer <= maxSide) return size;
    // Worked example: 4000 x 1000 fitted to 1000 gives (8,000,000 + 4,000) / 8,000 = 1000 and
    // (2,000,000 + 4,000) / 8,000 = 250. The max keeps a very thin side at one pixel.
    const auto scaled = [&](std::int64_t side) {
        // side * maxSide / longer, rounded; sides below 2^31 keep the product far from overflow.
        return std::max<std::int64_t>(1, (side * maxSide * 2 + longer) / (longer * 2));
    };
    return {scaled(size.width), scaled(size.height)};
}

PixelSize devicePixels(const AffineTransform& userToDevice, double scaleX, double scaleY,
                       const Rect& rect) noexcept {
    const auto pixels = [&](double x, double y) {
        // x and y are taken to device space in place. The canvas scale then applies, and the
        // vector's length, rounded up, counts the side's pixels.
        userToDevice.applyToDistance(x, y);
        // Far beyond any image's pixel size, and within range of the integer.
        return static_cast<std::int64_t>(
            std::min(std::ceil(std::hypot(x * scaleX, y * scaleY)), 1e9));
    };
    return {pixels(rect.width, 0), pixels(0, rect.height)};
}

PixelSize drawingSize(PixelSize image, std::optional<PixelSize> target) noexcept {
    if (!target) return fitWithin(image, maxRasterSide);
    // A 300 x 0 target over a 1000 x 800 image gives 300 x 1 before fitting.
    const auto side = [](std::int64_t wanted, std::int64_t natural) {
        return std::max<std::int64_t>(1, std::min(wanted, natural));
    };
    return fitWithin({side(target->width, image.width), side(target->height, image.height)},
                     maxRasterSide);
}

Size naturalSize(PixelSize pixels, double dotsPerInchX, double dotsPerInchY) noexcept {
    const auto points = [](std::int64_t count, double dotsPerInch) {
        const auto value = static_cast<double>(count);
        // At 144 dpi, 300 pixels are 150 points.
        return dotsPerInch > 0 ? value * 72.0 / dotsPerInch : value;
    };
    return {points(pixels.width, dotsPerInchX), points(pixels.height, dotsPerInchY)};
}

std::optional<JpegScale> jpegScale(PixelSize image, std::optional<PixelSize> target) {
    const auto scaled = [&](int denominator) {
        return PixelSize{divideRoundingUp(image.width, denominator),
                         divideRoundingUp(image.height, denominator)};
    };
    // Halves while the next halving still covers the raster: 4000 x 3000 for 900 x 675 stops at 4,
    // 1000 x 750, since an eighth gives 500.
    const auto scaleFor = [&](PixelSize raster) {
        int denominator = 1;
        while (denominator < 8 && scaled(denominator * 2).width >= raster.width &&
               scaled(denominator * 2).height >= raster.height) {
            denominator *= 2;
        }
        while (denominator < 8 && longerSide(scaled(denominator)) > maxRasterSide) denominator *= 2;
        return JpegScale{denominator, scaled(denominator)};
    };
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    // Without a target the size is the largest any drawing asks for, so this bounds every later
    // call.
    if (pixelCount(scaleFor(drawingSize(image, std::nullopt)).size) > maxDecodePixels) {
        return std::nullopt;
    }
    return scaleFor(drawingSize(image, target));
}

}  // namespace platform
