// The decoders behind Image::decode: libpng for PNG, so that a PNG of any size is read row by row
// into a reduced raster; gdk-pixbuf's loaders for the other formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Image.h"

namespace platform {

// The formats a cover comes in, each told by its signature before any loader sees the bytes. The
// other loaders gdk-pixbuf has here either decode an image nested in the file at whatever size it
// declares (SVG, ICNS, QuickTime: a small file can cost gigabytes) or serve formats no cover
// comes in (ANI, PNM, TGA, XBM, XPM); their bytes are no image.
enum class ImageFormat { png, jpeg, gif, webp, bmp, tiff, ico };

// The format that the bytes begin like, if any of the above.
std::optional<ImageFormat> sniffImageFormat(std::span<const std::byte> bytes) noexcept;
// What decides the memory libwebp needs for a WebP file.
struct WebpLayout {
    // The size that the first image or canvas header declares; 0 when none does.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t frames = 0;     // of an animation (ANMF chunks); 0 for a still image
    bool fullSizePlane = false;  // a lossless image (VP8L) or an alpha plane (ALPH)
};
WebpLayout webpLayout(std::span<const std::byte> bytes) noexcept;

std::optional<Image> decodePng(std::span<const std::byte> bytes);
std::optional<Image> decodeWithPixbufLoader(std::span<const std::byte> bytes, ImageFormat format);

}  // namespace platform
