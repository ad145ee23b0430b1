// Making an image from bytes (NSImage initWithData:).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/base/ByteBuffer.h"
#include "platform/drawing/Image.h"

namespace platform {

// Decodes bytes in any format the image loaders know; nothing for bytes that are no image.
// Memory stays bounded for any input: a huge image is decoded at a reduced pixel size (longer
// side at most 4096 pixels) and keeps its natural size in points. Like the platform's, an image
// may keep its bytes and decode them when drawn, at the size drawn.
// Both are defined in ImageDecoding.cpp, in the images module; the programs and the graphics module
// link the forwarders in modules/ImagesForwarding.cpp instead, which load that module.
std::optional<Image> decodeImage(ByteBuffer bytes);
// The same for bytes that the image copies when it keeps them.
std::optional<Image> decodeImage(std::span<const std::byte> bytes);

}  // namespace platform
