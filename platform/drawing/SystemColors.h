// The components that a colour has in an appearance: named system colours take the desktop's
// values for light or dark, other colours stay as they are.
#pragma once

#include "platform/drawing/Drawing.h"
#include "platform/drawing/GraphicsContext.h"

namespace platform {

RgbaColor resolvedColor(const Color& color, Appearance appearance) noexcept;

}  // namespace platform
