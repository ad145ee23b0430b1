// The drawing operations of the system, all on the current graphics context: colours, filled
// rectangles and rounded rectangles, fonts, paragraph styles and strings drawn in a rectangle
// (AppKit's; platform/README.md maps the names). Images draw themselves: Image::drawInRect.
// Without a current context every operation does nothing.
#pragma once

#include <string_view>
#include <variant>

#include "platform/drawing/Geometry.h"

namespace platform {

// The named colours whose values the appearance (light or dark) decides.
enum class SystemColor { windowBackground, label, secondaryLabel };

struct RgbaColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

class Color {
  public:
    static Color calibratedRgbColor(double red, double green, double blue, double alpha) noexcept {
        return Color(RgbaColor{red, green, blue, alpha});
    }
    static Color windowBackgroundColor() noexcept { return Color(SystemColor::windowBackground); }
    static Color labelColor() noexcept { return Color(SystemColor::label); }
    static Color secondaryLabelColor() noexcept { return Color(SystemColor::secondaryLabel); }
    static Color whiteColor() noexcept { return Color(RgbaColor{1, 1, 1, 1}); }

    // Makes this the fill colour of the current context.
    void setFill() const;

    const std::variant<RgbaColor, SystemColor>& value() const noexcept { return value_; }
    friend bool operator==(const Color&, const Color&) = default;

  private:
    explicit Color(std::variant<RgbaColor, SystemColor> value) noexcept : value_(value) {}
    std::variant<RgbaColor, SystemColor> value_;
};

enum class CompositingOperation { sourceOver, copy, clear };

// Fills the rectangle with the current fill colour.
void fillRect(const Rect& rect, CompositingOperation operation);

class BezierPath {
  public:
    static BezierPath roundedRect(const Rect& rect, double xRadius, double yRadius) noexcept {
        return BezierPath(rect, xRadius, yRadius);
    }
    // Fills the path with the current fill colour.
    void fill() const;

  private:
    BezierPath(const Rect& rect, double xRadius, double yRadius) noexcept
        : rect_(rect), xRadius_(xRadius), yRadius_(yRadius) {}
    Rect rect_;
    double xRadius_;
    double yRadius_;
};

enum class FontWeight { regular, semibold };

struct Font {
    double pointSize = 0;
    FontWeight weight = FontWeight::regular;

    static Font systemFont(double size) noexcept { return {size, FontWeight::regular}; }
    static Font systemFont(double size, FontWeight weight) noexcept { return {size, weight}; }
    friend bool operator==(const Font&, const Font&) = default;
};

// Natural follows the writing direction of each paragraph.
enum class TextAlignment { natural, center };

class ParagraphStyle {
  public:
    void setAlignment(TextAlignment alignment) noexcept { alignment_ = alignment; }
    TextAlignment alignment() const noexcept { return alignment_; }
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;

  private:
    TextAlignment alignment_ = TextAlignment::natural;
};

struct TextAttributes {
    Font font;
    Color foregroundColor;
    ParagraphStyle paragraphStyle;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Lays the text out from the rectangle's top edge, wrapped at word boundaries to its width, lines
// aligned as the paragraph style says; nothing is shown outside the rectangle.
void drawString(std::string_view text, const Rect& rect, const TextAttributes& attributes);

}  // namespace platform
