// A program's side of the raster module: composing a canvas of images loads it on first use.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"

namespace platform {

Bitmap composeImages(const RasterCanvas& canvas, std::span<const PlacedImage> images) {
    return moduleTable<RasterModule>().composeImages(canvas, images);
}

}  // namespace platform
