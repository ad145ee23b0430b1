// The graphics module's side: the platform's image decoding and drawing, as one table.
#include "platform/modules/ModuleTables.h"

extern "C" const platform::GraphicsModule kestrinGraphicsModule = {
    [](platform::ByteBuffer bytes) { return platform::Image::decode(std::move(bytes)); },
    [](std::span<const std::byte> bytes) { return platform::Image::decode(bytes); },
    platform::drawBitmap,
    platform::writePng,
    platform::writeVector,
};
