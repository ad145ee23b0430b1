// The images module's side of the pixbuf module: loaded when an image comes in a format that the
// images module does not decode itself.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"

namespace platform {

std::optional<Image> decodeWithPixbufLoader(ByteBuffer bytes, ImageFormat format) {
    return moduleTable<PixbufModule>().decodeWithPixbufLoader(std::move(bytes), format);
}

std::optional<Bitmap> decodePixbufLoaderRaster(std::span<const std::byte> bytes, ImageFormat format,
                                               std::optional<PixelSize> target, bool transposed) {
    return moduleTable<PixbufModule>().decodePixbufLoaderRaster(bytes, format, target, transposed);
}

}  // namespace platform
