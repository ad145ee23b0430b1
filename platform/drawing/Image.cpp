// An image draws itself into the current context; without one it does nothing.
#include "platform/drawing/Image.h"

#include "platform/drawing/GraphicsContext.h"

namespace platform {

void Image::drawInRect(const Rect& rect) const {
    if (GraphicsContext* context = GraphicsContext::current()) context->drawImage(*this, rect);
}

}  // namespace platform
