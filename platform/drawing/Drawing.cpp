// Every drawing operation goes to the current context; without one it does nothing.
#include "platform/drawing/Drawing.h"

#include "platform/drawing/GraphicsContext.h"

namespace platform {

void Color::setFill() const {
    // The colour goes to the context current at this moment; a context made current later does not
    // get it.
    if (GraphicsContext* context = GraphicsContext::current()) context->setFillColor(*this);
}

void fillRect(const Rect& rect, CompositingOperation operation) {
    if (GraphicsContext* context = GraphicsContext::current()) context->fillRect(rect, operation);
}

void BezierPath::fill() const {
    if (GraphicsContext* context = GraphicsContext::current()) {
        // A BezierPath holds only a rounded rectangle, so filling it is a rounded-rectangle fill
        // with its stored radii.
        context->fillRoundedRect(rect_, xRadius_, yRadius_);
    }
}

void drawString(std::string_view text, const Rect& rect, const TextAttributes& attributes) {
    // The context gets the text only for the length of this call.
    if (GraphicsContext* context = GraphicsContext::current()) {
        context->drawString(text, rect, attributes);
    }
}

}  // namespace platform
