// A graphics context that draws nothing and records every operation with its exact arguments, so
// that tests compare what a drawing pass asked for: rectangles, colours, fonts, texts, alignment.
#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/drawing/Drawing.h"
#include "platform/drawing/GraphicsContext.h"

namespace testing_support {

// Each struct mirrors one GraphicsContext call. The defaulted == compares every field exactly, so
// expected rectangles that come from fractions are checked with rectsNearlyEqual instead.
struct SetFillColor {
    platform::Color color;
    friend bool operator==(const SetFillColor&, const SetFillColor&) = default;
};

struct FillRect {
    platform::Rect rect;
    // The operation passed to this call, separate from the context's own compositingOperation().
    platform::CompositingOperation operation;
    friend bool operator==(const FillRect&, const FillRect&) = default;
};

struct FillRoundedRect {
    platform::Rect rect;
    // Both radii are kept as given, so equal radii must be written twice in an expectation.
    double xRadius;
    double yRadius;
    friend bool operator==(const FillRoundedRect&, const FillRoundedRect&) = default;
};

struct DrawString {
    std::string text;
    platform::Rect rect;
    platform::TextAttributes attributes;
    friend bool operator==(const DrawString&, const DrawString&) = default;
};

// Images are told apart by their size in points.
struct DrawImage {
    platform::Size imageSize;
    platform::Rect rect;
    friend bool operator==(const DrawImage&, const DrawImage&) = default;
};

using DrawingOperation =
    std::variant<SetFillColor, FillRect, FillRoundedRect, DrawString, DrawImage>;

// Implements platform::GraphicsContext for tests. Drawing code given this context appends to
// operations_, which only grows over the context's lifetime and is never cleared.
class RecordingGraphicsContext final : public platform::GraphicsContext {
  public:
    // The mode is fixed at construction and only reported by compositingOperation(). Pass another
    // mode to exercise drawing code that reads it.
    explicit RecordingGraphicsContext(
        platform::CompositingOperation compositing = platform::CompositingOperation::sourceOver)
        : compositing_(compositing) {}

    platform::CompositingOperation compositingOperation() const noexcept override {
        return compositing_;
    }

    void setFillColor(const platform::Color& color) override;
    void fillRect(const platform::Rect& rect, platform::CompositingOperation operation) override;
    void fillRoundedRect(const platform::Rect& rect, double xRadius, double yRadius) override;
    void drawString(std::string_view text, const platform::Rect& rect,
                    const platform::TextAttributes& attributes) override;
    bool drawImage(const platform::Image& image, const platform::Rect& rect) override;

    // The reference stays live, so later drawing calls show up through it. References to its
    // elements may be invalidated when the vector grows.
    const std::vector<DrawingOperation>& operations() const noexcept { return operations_; }

    // The operations of one kind, in the order they came.
    template <class Operation>
    std::vector<Operation> all() const {
        // Copies each match in order. For example, all<FillRect>() over [SetFillColor, FillRect a,
        // FillRect b] gives [a, b], and an empty vector when there are none.
        std::vector<Operation> found;
        for (const DrawingOperation& operation : operations_) {
            if (const auto* match = std::get_if<Operation>(&operation)) found.push_back(*match);
        }
        return found;
    }

  private:
    // Never changed after construction.
    platform::CompositingOperation compositing_;
    std::vector<DrawingOperation> operations_;
};

// Declared here so that gtest failure messages show recorded operations by value instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const SetFillColor& operation);
std::ostream& operator<<(std::ostream& out, const FillRect& operation);
std::ostream& operator<<(std::ostream& out, const FillRoundedRect& operation);
std::ostream& operator<<(std::ostream& out, const DrawString& operation);
std::ostream& operator<<(std::ostream& out, const DrawImage& operation);

}  // namespace testing_support

// Readable failure messages for the drawing types.
namespace platform {
// Declared in platform's namespace so that argument-dependent lookup finds them for platform
// types, both in gtest messages and in the operators above.
std::ostream& operator<<(std::ostream& out, const Rect& rect);
std::ostream& operator<<(std::ostream& out, const Size& size);
std::ostream& operator<<(std::ostream& out, const Color& color);
std::ostream& operator<<(std::ostream& out, const TextAttributes& attributes);
}  // namespace platform
