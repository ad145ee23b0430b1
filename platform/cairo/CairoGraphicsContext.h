// A graphics context that draws through Cairo, in the system's coordinates: points, origin at the
// bottom left, y growing upward. Geometry goes through a flipped transformation; text and images
// turn it back locally so that they never come out mirrored.
#pragma once

#include <cairo.h>

#include "platform/drawing/GraphicsContext.h"

namespace platform {

class CairoGraphicsContext final : public GraphicsContext {
  public:
    // Draws with `cairo` (not owned), whose user space is in points with y growing downward over a
    // canvas `height` points high; the context flips it for its lifetime.
    CairoGraphicsContext(cairo_t* cairo, double height, Appearance appearance);
    ~CairoGraphicsContext() override;
    CairoGraphicsContext(const CairoGraphicsContext&) = delete;
    CairoGraphicsContext& operator=(const CairoGraphicsContext&) = delete;

    void setFillColor(const Color& color) override;
    void fillRect(const Rect& rect, CompositingOperation operation) override;
    void fillRoundedRect(const Rect& rect, double xRadius, double yRadius) override;
    void drawString(std::string_view text, const Rect& rect,
                    const TextAttributes& attributes) override;
    bool drawImage(const Image& image, const Rect& rect) override;

  private:
    void setSource(const Color& color) const;

    cairo_t* cairo_;
    Appearance appearance_;
    // The platform's fill colour until someone sets another.
    Color fill_ = Color::calibratedRgbColor(0, 0, 0, 1);
};

}  // namespace platform
