// The current graphics context (NSGraphicsContext currentContext). A drawing pass makes a
// context current for its duration with CurrentGraphicsContext; the drawing operations of
// Drawing.h and Image::drawInRect then draw into it. The context is current for the calling
// thread only, as the platform's is.
#pragma once

#include <string_view>

#include "platform/drawing/Drawing.h"
#include "platform/drawing/Geometry.h"

namespace platform {

class Image;

enum class Appearance { light, dark };

class GraphicsContext {
  public:
    virtual ~GraphicsContext() = default;

    // The context of the drawing pass under way on this thread, or none.
    static GraphicsContext* current() noexcept;

    virtual CompositingOperation compositingOperation() const noexcept {
        return CompositingOperation::sourceOver;
    }

    // The operations behind Drawing.h; a context records or renders them.
    virtual void setFillColor(const Color& color) = 0;
    virtual void fillRect(const Rect& rect, CompositingOperation operation) = 0;
    virtual void fillRoundedRect(const Rect& rect, double xRadius, double yRadius) = 0;
    virtual void drawString(std::string_view text, const Rect& rect,
                            const TextAttributes& attributes) = 0;
    // False when the image's bytes prove not to decode after all; nothing is drawn then.
    virtual bool drawImage(const Image& image, const Rect& rect) = 0;
};

// Makes a context current on this thread for the lifetime of the scope.
class CurrentGraphicsContext {
  public:
    explicit CurrentGraphicsContext(GraphicsContext& context) noexcept;
    ~CurrentGraphicsContext();
    CurrentGraphicsContext(const CurrentGraphicsContext&) = delete;
    CurrentGraphicsContext& operator=(const CurrentGraphicsContext&) = delete;

  private:
    GraphicsContext* previous_;
};

}  // namespace platform
