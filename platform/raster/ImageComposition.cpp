/*
 * Renders placed images onto a transparent canvas with pixman. composeImages wraps the canvas
 * pixels in a pixman image and builds a Target holding the device scale and its inverse. compose
 * then handles each image in order: it maps the image's rectangle to a 24.8 device box and builds
 * the transform from device pixels to raster pixels. It gets a source image for the touched pixels
 * and composites either whole pixels or the box's fractional coverage. The first false from
 * compose stops all later images.
 */
#include "platform/raster/ImageComposition.h"

#include <pixman.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/drawing/AffineTransform.h"
#include "platform/images/ImagePixels.h"
#include "platform/raster/BoxCompositing.h"
#include "platform/raster/FixedPoint.h"
#include "platform/raster/SourceImage.h"

namespace platform {
namespace {

using raster::FixedBox;
using raster::PixelRect;

// The canvas and what every image drawn on it shares: the flipped user space and the device
// scale, each applied as the drawing state applies them.
struct Target {
    pixman_image_t* image;
    PixelRect extents;
    UserSpace space;
    AffineTransform device;
    AffineTransform deviceInverse;
};

struct DevicePoint {
    raster::Fixed x, y;
};

// A point goes through the user space, then the device scale, and is rounded to 24.8.
DevicePoint toDevice(const Target& target, const UserSpace& space, double x, double y) {
    space.toDevice().applyToPoint(x, y);
    target.device.applyToPoint(x, y);
    return {raster::fixedFromDouble(x), raster::fixedFromDouble(y)};
}

// Same as toDevice, but for a vector, so no translation applies.
DevicePoint toDeviceDistance(const Target& target, const UserSpace& space, double dx, double dy) {
    space.toDevice().applyToDistance(dx, dy);
    target.device.applyToDistance(dx, dy);
    return {raster::fixedFromDouble(dx), raster::fixedFromDouble(dy)};
}

// False when the drawing state can no longer draw (a transform without inverse, one pixman cannot
// hold, no memory): it draws nothing more then, and that is no error.
bool compose(const Target& target, const PlacedImage& placed, const ImagePixels& pixels) {
    const Rect& rect = placed.rect;
    // An undrawable rectangle skips only this image.
    if (!isDrawable(rect)) return true;
    const int pixelWidth = pixels.width();
    const int pixelHeight = pixels.height();

    // Image rows run from the top: the first row goes at the rectangle's top edge.
    UserSpace space = target.space;
    // Row 0 lands on the edge at rect.y + rect.height. A 200x100 raster over 100x50 points scales
    // by 0.5 and -0.5.
    space.translate(rect.x, rect.y + rect.height);
    space.scale(rect.width / pixelWidth, -rect.height / pixelHeight);
    // An invalid space stops all remaining images.
    if (!space.valid()) return false;

    // The rectangle of the raster's pixels in device space, as a path rounds it.
    const DevicePoint origin = toDevice(target, space, 0, 0);
    const DevicePoint across = toDeviceDistance(target, space, pixelWidth, 0);
    const DevicePoint down = toDeviceDistance(target, space, 0, pixelHeight);
    // The far corner is the sum of rounded vectors, so it is rounded as a path's edges are.
    const DevicePoint corner{origin.x + across.x + down.x, origin.y + across.y + down.y};
    // min and max put the corners in order, since the negative y scale can flip them.
    const FixedBox box{std::min(origin.x, corner.x), std::min(origin.y, corner.y),
                       std::max(origin.x, corner.x), std::max(origin.y, corner.y)};
    // A box with no width or height draws nothing, and later images still draw.
    if (box.left == box.right || box.top == box.bottom) return true;

    // Device space to the raster's pixels.
    AffineTransform toRaster = AffineTransform::translation(-0.0, -0.0);
    if (!space.toUser().isIdentity()) toRaster = space.toUser().then(toRaster);
    if (!target.device.isIdentity()) toRaster = target.deviceInverse.then(toRaster);

    const PixelRect& extents = target.extents;
    // Canvas extents are converted to 24.8. A box over the whole canvas has any fractional edges
    // outside it, so whole pixels suffice.
    const bool coversCanvas = box.left <= 0 && box.top <= 0 &&
                              box.right >= extents.width * raster::fixedOne &&
                              box.bottom >= extents.height * raster::fixedOne;
    const PixelRect bounded =
        coversCanvas ? extents : raster::intersection(raster::roundedOut(box), extents);
    // An image entirely off the canvas is skipped.
    if (bounded.empty()) return true;
    const std::optional<raster::SourceImage> source =
        raster::sourceImage(pixels, toRaster, bounded);
    if (!source) return false;

    if (coversCanvas) {
        raster::compositeAlignedBox(target.image, *source, extents);
    } else if (raster::fixedIsInteger(box.left | box.top | box.right | box.bottom)) {
        raster::compositeAlignedBox(target.image, *source, raster::roundedOut(box));
    } else {
        // The fractional box is clipped to the touched canvas pixels, in 24.8. A left edge of -100
        // becomes 0 when bounded.x is 0.
        const FixedBox clipped{
            std::max(box.left, bounded.x * raster::fixedOne),
            std::max(box.top, bounded.y * raster::fixedOne),
            std::min(box.right, (bounded.x + bounded.width) * raster::fixedOne),
            std::min(box.bottom, (bounded.y + bounded.height) * raster::fixedOne)};
        if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return true;
        // This is false only when the mask cannot be allocated, which stops drawing.
        return raster::compositeCoveredBox(target.image, *source, clipped, bounded);
    }
    return true;
}

}  // namespace

Bitmap composeImages(const RasterCanvas& canvas, std::span<const PlacedImage> images) {
    std::optional<ImagePixels> pixels = ImagePixels::transparent(canvas.width, canvas.height);
    if (!pixels) throwSystemError(std::errc::not_enough_memory);
    // The pixels are shared, so the returned Bitmap holds the very memory pixman draws into.
    auto raster = std::make_shared<ImagePixels>(std::move(*pixels));
    const raster::PixmanImage image(pixman_image_create_bits(
        PIXMAN_a8r8g8b8, canvas.width, canvas.height, raster->row(0), raster->stride()));
    if (!image) throwSystemError(std::errc::not_enough_memory);

    const AffineTransform device = AffineTransform::scaling(canvas.scale, canvas.scale);
    const std::optional<AffineTransform> deviceInverse = device.inverted();
    // A scale of zero has no inverse.
    if (!deviceInverse) throwSystemError(std::errc::invalid_argument);
    const Target target{image.get(),
                        {0, 0, canvas.width, canvas.height},
                        flippedUserSpace(canvas.heightPoints),
                        device,
                        *deviceInverse};
    for (const PlacedImage& placed : images) {
        // Later images are not drawn after a false, and no error is raised.
        if (!compose(target, placed, placed.raster.pixels())) break;
    }
    return Bitmap(std::move(raster));
}

}  // namespace platform
