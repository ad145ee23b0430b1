// Decoding through gdk-pixbuf's loaders, for the formats that images/ does not decode itself.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/base/ByteBuffer.h"
#include "platform/images/ImageDecoders.h"

namespace platform {

// Both are defined in PixbufLoaderDecoding.cpp, in the pixbuf module; the images module links the
// forwarders in modules/PixbufForwarding.cpp instead, which load that module.

std::optional<Image> decodeWithPixbufLoader(ByteBuffer bytes, ImageFormat format);
// Turns the image upright as its orientation tag says; `transposed` as that image's EncodedImage.
std::optional<Bitmap> decodePixbufLoaderRaster(std::span<const std::byte> bytes, ImageFormat format,
                                               std::optional<PixelSize> target,
                                               bool transposed = false);

}  // namespace platform
