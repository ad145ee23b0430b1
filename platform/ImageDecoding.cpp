/*
 * Sniffs the format first: unrecognized bytes give nothing, PNG has its own decoder, and other
 * formats go to the pixbuf loader.
 */
#include "platform/Image.h"
#include "platform/internal/ImageDecoders.h"

namespace platform {

std::optional<Image> Image::decode(std::span<const std::byte> bytes) {
    const std::optional<ImageFormat> format = sniffImageFormat(bytes);
    if (!format) return std::nullopt;
    return *format == ImageFormat::png ? decodePng(bytes) : decodeWithPixbufLoader(bytes, *format);
}

}  // namespace platform
