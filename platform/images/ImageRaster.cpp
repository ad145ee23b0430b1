#include "platform/images/ImageRaster.h"

namespace platform {

std::optional<ImagePixels> newRaster(PixelSize size) {
    // Decoded rasters are far within an int's range each way (maxRasterSide).
    return ImagePixels::transparent(static_cast<int>(size.width), static_cast<int>(size.height));
}

}  // namespace platform
