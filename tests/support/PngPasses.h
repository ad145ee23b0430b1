// The passes in which a PNG stores its rows: one for a plain image, Adam7's seven for an
// interlaced one. For the images that tests and benchmarks write byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace testing_support {

struct PngPass {
    std::uint32_t startX, startY, stepX, stepY;
};

inline constexpr std::array<PngPass, 1> plainPass{{{0, 0, 1, 1}}};
inline constexpr std::array<PngPass, 7> adam7{{{0, 0, 8, 8},
                                               {4, 0, 8, 8},
                                               {0, 4, 4, 8},
                                               {2, 0, 4, 4},
                                               {0, 2, 2, 4},
                                               {1, 0, 2, 2},
                                               {0, 1, 1, 2}}};

inline std::span<const PngPass> pngPasses(bool interlaced) {
    return interlaced ? std::span<const PngPass>(adam7) : std::span<const PngPass>(plainPass);
}

// How many of the positions start, start + step, ... lie before `end`: a pass's columns or rows.
constexpr std::uint64_t passCount(std::uint64_t start, std::uint64_t step, std::uint64_t end) {
    return end > start ? (end - start + step - 1) / step : 0;
}

}  // namespace testing_support
