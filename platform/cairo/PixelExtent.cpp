// How many pixels a length takes: the hosts check a requested size with it before anything is
// drawn, and size a canvas drawn without Cairo, so it stays out of the drawing module.
#include <cmath>

#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/cairo/Rendering.h"

namespace platform {

std::optional<int> pixelExtent(double points, double scale) noexcept {
    const double pixels = std::ceil(points * scale);
    if (!std::isfinite(pixels) || pixels > maxBitmapSide) return std::nullopt;
    return pixels < 1 ? 1 : static_cast<int>(pixels);
}

BitmapExtent bitmapExtent(const Canvas& canvas) {
    const std::optional<int> width = pixelExtent(canvas.size.width, canvas.scale);
    const std::optional<int> height = pixelExtent(canvas.size.height, canvas.scale);
    if (!width || !height || !std::isfinite(canvas.scale) || canvas.scale <= 0) {
        throwSystemError(std::errc::invalid_argument);
    }
    return {*width, *height};
}

}  // namespace platform
