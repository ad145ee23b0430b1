#include "platform/images/ImagePixels.h"

#include "platform/images/Bitmap.h"

namespace platform {
namespace {

// Where one huge page costs less than the small pages' faults, in a new process on these machines:
// half a megabyte takes 0.41 ms of faults against 0.22 ms for a huge page, a card's 848 KB cover
// 0.70 ms against 0.12 ms, while a quarter megabyte is cheaper in small pages.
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
