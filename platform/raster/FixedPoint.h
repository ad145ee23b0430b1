// Device coordinates as the compositor rounds them: 24.8 fixed point for shapes, 16.16 for the
// transforms pixman takes, and whole pixels. Doubles round to the nearest step, ties to even,
// through the sum with a constant that leaves the fixed-point value in the low bits of the double.
#pragma once

#include <bit>
#include <cstdint>

namespace platform::raster {

namespace detail {
inline std::int32_t lowBitsAfterAdding(double value, double magic) noexcept {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value + magic)));
}
}  // namespace detail

// 24.8: a pixel is 256 steps.
using Fixed = std::int32_t;
inline constexpr Fixed fixedOne = 256;

inline Fixed fixedFromDouble(double value) noexcept {
    return detail::lowBitsAfterAdding(value, 1.5 * static_cast<double>(std::int64_t{1} << 44));
}
constexpr int fixedFloor(Fixed value) noexcept { return value >> 8; }
constexpr int fixedCeil(Fixed value) noexcept { return -((-value) >> 8); }
constexpr int fixedFraction(Fixed value) noexcept { return value & 0xff; }
constexpr bool fixedIsInteger(Fixed value) noexcept { return (value & 0xff) == 0; }

// 16.16, pixman's own.
inline std::int32_t fixed16FromDouble(double value) noexcept {
    return detail::lowBitsAfterAdding(value, 1.5 * static_cast<double>(std::int64_t{1} << 36));
}

// A rectangle of whole pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const noexcept { return width <= 0 || height <= 0; }
};

// A rectangle in 24.8 fixed point, from its top-left to its bottom-right corner.
struct FixedBox {
    Fixed left = 0, top = 0, right = 0, bottom = 0;
};

// The whole pixels that the box touches.
constexpr PixelRect roundedOut(const FixedBox& box) noexcept {
    const int x = fixedFloor(box.left), y = fixedFloor(box.top);
    return {x, y, fixedCeil(box.right) - x, fixedCeil(box.bottom) - y};
}

constexpr PixelRect intersection(const PixelRect& a, const PixelRect& b) noexcept {
    const int left = a.x > b.x ? a.x : b.x;
    const int top = a.y > b.y ? a.y : b.y;
    const int right = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    const int bottom = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace platform::raster
