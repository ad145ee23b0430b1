// Sizes in pixels of images and of the rasters they are decoded into, and the limits on them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/drawing/AffineTransform.h"
#include "platform/drawing/Geometry.h"
#include "platform/images/Bitmap.h"

namespace platform {

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// No decoder holds a full-size raster with more pixels than the largest raster an image keeps.
inline constexpr std::int64_t maxDecodePixels = std::int64_t{maxRasterSide} * maxRasterSide;

constexpr std::int64_t pixelCount(PixelSize size) noexcept { return size.width * size.height; }
constexpr std::int64_t longerSide(PixelSize size) noexcept {
    return size.width > size.height ? size.width : size.height;
}

// The size itself when its longer side is at most maxSide, else that size scaled down to it,
// keeping the aspect ratio and at least one pixel on each side.
PixelSize fitWithin(PixelSize size, std::int64_t maxSide) noexcept;

// The size a decode of an image of `image` pixels aims at to be drawn over `target` device pixels
// (nothing: at its natural size): no larger than the image on either side, nor than maxRasterSide
// on the longer side.
PixelSize drawingSize(PixelSize image, std::optional<PixelSize> target) noexcept;

// The device pixels that a rectangle in user space covers, which an image drawn over it need not be
// decoded beyond: its sides taken to device space by `userToDevice`, then by the canvas's own
// pixels per unit each way, rounded up. Every way of drawing an image asks this one function.
PixelSize devicePixels(const AffineTransform& userToDevice, double scaleX, double scaleY,
                       const Rect& rect) noexcept;

// Points of a file's pixels at its resolution in dots per inch (72 when a value is not positive).
Size naturalSize(PixelSize pixels, double dotsPerInchX, double dotsPerInchY) noexcept;

// How libjpeg decodes a JPEG of `image` pixels for a raster of drawingSize(image, target), as
// gdk-pixbuf's loader has it decode: at 1/1, 1/2, 1/4 or 1/8 of the size, rounded up; the least of
// these that covers the raster, unless its longer side exceeds maxRasterSide, then the largest
// within it, if any. Nothing when a decode at the natural size, the largest any drawing asks for,
// would hold more than maxDecodePixels, so that an image that can be made can be drawn at any size.
struct JpegScale {
    int denominator;
    PixelSize size;
};
std::optional<JpegScale> jpegScale(PixelSize image, std::optional<PixelSize> target);

}  // namespace platform
