#include "platform/images/ImagePixels.h"

#include "platform/images/Bitmap.h"

namespace platform {
namespace {

// Where one huge page costs a new process less than the small pages' faults: from half a megabyte
// (a card's cover is more), while a quarter megabyte is cheaper in small pages.
constexpr std::size_t hugePageThreshold = std::size_t{512} << 10;

}  // namespace

std::optional<ImagePixels> ImagePixels::transparent(int width, int height) {
    if (width < 1 || height < 1 || width > maxBitmapSide || height > maxBitmapSide) {
        return std::nullopt;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * sizeof(std::uint32_t) * static_cast<std::size_t>(height);
    // Fresh anonymous pages are zero: transparent black.
    PageMapping memory(bytes, bytes >= hugePageThreshold);
    if (memory.empty()) return std::nullopt;
    return ImagePixels(width, height, std::move(memory));
}

}  // namespace platform
