// Points, sizes and rectangles in points; origin at the bottom left, y growing upward (Core
// Graphics' CGRect and CGSize; platform/README.md maps the names).
#pragma once

#include <cmath>

namespace platform {

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr double midX(const Rect& r) noexcept { return r.x + r.width * 0.5; }
constexpr double midY(const Rect& r) noexcept { return r.y + r.height * 0.5; }
// Shrinks by dx on the left and on the right and by dy at the bottom and at the top.
constexpr Rect insetRect(const Rect& r, double dx, double dy) noexcept {
    return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}

// A rectangle with a positive, finite width and height: anything else shows nothing.
inline bool isDrawable(const Rect& r) noexcept {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height) && r.width > 0 && r.height > 0;
}

}  // namespace platform
