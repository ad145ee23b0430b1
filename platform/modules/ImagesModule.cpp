// The images module's side: the platform's image decoding and PNG writing, as one table.
#include "platform/modules/ModuleTables.h"

extern "C" const platform::ImagesModule kestrinImagesModule = {
    [](platform::ByteBuffer bytes) { return platform::decodeImage(std::move(bytes)); },
    [](std::span<const std::byte> bytes) { return platform::decodeImage(bytes); },
    platform::rasterForDrawing,
    platform::writePng,
};
