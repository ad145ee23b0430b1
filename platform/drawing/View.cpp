/*
 * display() clears the mark before drawing, so drawRect() may set it again.
 */
#include "platform/drawing/View.h"

namespace platform {

void View::display() {
    needsDisplay_ = false;
    drawRect(bounds());
}

void View::drawRect(const Rect&) {}

}  // namespace platform
