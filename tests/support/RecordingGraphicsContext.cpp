/*
 * Each drawing call appends one value of the matching operation type to the recorded list, in call
 * order, and touches no pixels. The stream operators print those values and the platform's
 * geometry, colour and text types. A failed equality check therefore shows both sides readably.
 */
#include "support/RecordingGraphicsContext.h"

#include "platform/drawing/Image.h"

namespace testing_support {

void RecordingGraphicsContext::setFillColor(const platform::Color& color) {
    operations_.emplace_back(SetFillColor{color});
}

void RecordingGraphicsContext::fillRect(const platform::Rect& rect,
                                        platform::CompositingOperation operation) {
    operations_.emplace_back(FillRect{rect, operation});
}

void RecordingGraphicsContext::fillRoundedRect(const platform::Rect& rect, double xRadius,
                                               double yRadius) {
    operations_.emplace_back(FillRoundedRect{rect, xRadius, yRadius});
}

void RecordingGraphicsContext::drawString(std::string_view text, const platform::Rect& rect,
                                          const platform::TextAttributes& attributes) {
    operations_.emplace_back(DrawString{std::string(text), rect, attributes});
}

// Keeps only the image's size, so two images of one size record as equal. It returns true,
// reporting the image as drawn.
bool RecordingGraphicsContext::drawImage(const platform::Image& image, const platform::Rect& rect) {
    operations_.emplace_back(DrawImage{image.size(), rect});
    return true;
}

std::ostream& operator<<(std::ostream& out, const SetFillColor& operation) {
    return out << "setFillColor(" << operation.color << ")";
}

std::ostream& operator<<(std::ostream& out, const FillRect& operation) {
    // The compositing operation prints as its underlying integer; weights, alignments and system
    // colours do the same below.
    return out << "fillRect(" << operation.rect << ", operation "
               << static_cast<int>(operation.operation) << ")";
}

std::ostream& operator<<(std::ostream& out, const FillRoundedRect& operation) {
    return out << "fillRoundedRect(" << operation.rect << ", " << operation.xRadius << ", "
               << operation.yRadius << ")";
}

std::ostream& operator<<(std::ostream& out, const DrawString& operation) {
    return out << "drawString(\"" << operation.text << "\", " << operation.rect << ", "
               << operation.attributes << ")";
}

std::ostream& operator<<(std::ostream& out, const DrawImage& operation) {
    return out << "drawImage(" << operation.imageSize << ", " << operation.rect << ")";
}

}  // namespace testing_support

namespace platform {

// Prints x, y, width, height in that order, e.g. {0, 0, 10, 5}.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height
               << "}";
}

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << size.width << " x " << size.height;
}

std::ostream& operator<<(std::ostream& out, const Color& color) {
    // Anything that is not an RgbaColor is read as a SystemColor.
    if (const auto* rgba = std::get_if<RgbaColor>(&color.value())) {
        return out << "rgba(" << rgba->red << ", " << rgba->green << ", " << rgba->blue << ", "
                   << rgba->alpha << ")";
    }
    return out << "system colour " << static_cast<int>(std::get<SystemColor>(color.value()));
}

std::ostream& operator<<(std::ostream& out, const TextAttributes& attributes) {
    // Only point size, weight, foreground colour and alignment are printed. DrawString's ==
    // compares the whole TextAttributes, so two values that print alike can still differ.
    return out << "font " << attributes.font.pointSize << " pt weight "
               << static_cast<int>(attributes.font.weight) << ", colour "
               << attributes.foregroundColor << ", alignment "
               << static_cast<int>(attributes.paragraphStyle.alignment());
}

}  // namespace platform
