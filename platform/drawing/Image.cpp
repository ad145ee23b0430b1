// An image draws itself into the current context; without one it does nothing, and that is no
// failure.
#include "platform/drawing/Image.h"

#include "platform/drawing/GraphicsContext.h"

namespace platform {

bool Image::drawInRect(const Rect& rect) const {
    GraphicsContext* context = GraphicsContext::current();
    return context == nullptr || context->drawImage(*this, rect);
}

}  // namespace platform
