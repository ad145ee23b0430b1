// The table of functions that the pixbuf module exports (see LoadableModule.h): gdk-pixbuf's
// loaders, which the images module reaches for the formats it does not decode itself.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/images/ImageDecoders.h"

namespace platform {

struct PixbufModule {
    static constexpr std::string_view fileName = "kestrin-pixbuf.so";
    static constexpr const char* symbol = "kestrinPixbufModule";

    std::optional<Image> (*decodeWithPixbufLoader)(ByteBuffer bytes, ImageFormat format);
    std::optional<Bitmap> (*decodePixbufLoaderRaster)(std::span<const std::byte> bytes,
                                                      ImageFormat format,
                                                      std::optional<PixelSize> target,
                                                      bool transposed);
};

}  // namespace platform
