// How many pixels a length takes: the hosts check a requested size with it before anything is
// drawn, so it stays out of the drawing module.
#include <cmath>

#include "platform/cairo/Rendering.h"

namespace platform {

std::optional<int> pixelExtent(double points, double scale) noexcept {
    const double pixels = std::ceil(points * scale);
    if (!std::isfinite(pixels) || pixels > maxBitmapSide) return std::nullopt;
    return pixels < 1 ? 1 : static_cast<int>(pixels);
}

}  // namespace platform
