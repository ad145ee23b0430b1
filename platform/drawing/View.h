// A rectangle of the window that draws itself (AppKit's NSView; platform/README.md maps the
// names).
// The host asks a view to draw with display() while a graphics context is current; the view's
// drawRect() then draws into it.
#pragma once

#include "platform/drawing/Geometry.h"

namespace platform {

class View {
  public:
    explicit View(const Rect& frame) noexcept : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The view's rectangle in its host's coordinates.
    const Rect& frame() const noexcept { return frame_; }
    // The view's own coordinates: origin at the bottom left, the frame's size.
    Rect bounds() const noexcept { return {0, 0, frame_.width, frame_.height}; }

    // Marks the view (or clears the mark) for drawing on the host's next pass.
    void setNeedsDisplay(bool needsDisplay) noexcept { needsDisplay_ = needsDisplay; }
    // Only the tests read the mark; it stays as the other half of the view interface's setter.
    bool needsDisplay() const noexcept { return needsDisplay_; }

    // Draws the whole view into the current graphics context and clears the mark.
    void display();
    // Draws the part of the view inside dirtyRect into the current graphics context. A plain view
    // draws nothing.
    virtual void drawRect(const Rect& dirtyRect);

  private:
    Rect frame_;
    bool needsDisplay_ = false;
};

}  // namespace platform
