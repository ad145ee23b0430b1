/*
 * Makes a raster of premultiplied pixels that starts fully transparent, from freshly mapped pages,
 * and refuses any side outside 1 to maxBitmapSide.
 */
#include "platform/images/ImagePixels.h"

#include "platform/images/Bitmap.h"

namespace platform {

std::optional<ImagePixels> ImagePixels::transparent(int width, int height) {
    if (width < 1 || height < 1 || width > maxBitmapSide || height > maxBitmapSide) {
        return std::nullopt;
    }
    // The size is multiplied in size_t, so two valid sides times four bytes are not computed in
    // int.
    const std::size_t bytes =
        static_cast<std::size_t>(width) * sizeof(std::uint32_t) * static_cast<std::size_t>(height);
    // Fresh anonymous pages are zero: transparent black.
    PageMapping memory(bytes, bytes >= PageMapping::hugeFrom);
    // An empty mapping means the memory could not be had, and the caller gets nothing.
    if (memory.empty()) return std::nullopt;
    return ImagePixels(width, height, std::move(memory));
}

}  // namespace platform
