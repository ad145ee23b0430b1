// The tables of functions that the platform's modules export (see LoadableModule.h): what a
// program, or another module, reaches in each module. Both sides are built together, so the tables
// hold C++ types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/ByteBuffer.h"
#include "platform/cairo/Rendering.h"
#include "platform/digest/LibcryptoSha256.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/ImageDecoding.h"
#include "platform/pixbuf/PixbufLoaderDecoding.h"
#include "platform/png/PngWriting.h"
#include "platform/raster/ImageComposition.h"
#include "platform/text/TextDrawing.h"
#include "platform/unicode/IcuText.h"

namespace platform {

// Image decoding into the platform's own rasters, libjpeg, libpng and zlib, the other formats going
// on to the pixbuf module; and PNG writing, with libdeflate linked in.
struct ImagesModule {
    static constexpr std::string_view fileName = "kestrin-images.so";
    static constexpr const char* symbol = "kestrinImagesModule";

    std::optional<Image> (*decodeImage)(ByteBuffer bytes);
    std::optional<Image> (*decodeImageCopying)(std::span<const std::byte> bytes);
    std::optional<Bitmap> (*rasterForDrawing)(const ImageContents& contents,
                                              std::optional<PixelSize> target);
    void (*writePng)(const Bitmap& bitmap, int fileDescriptor);
};

// gdk-pixbuf's loaders, which the images module reaches for the formats it does not decode itself.
struct PixbufModule {
    static constexpr std::string_view fileName = "kestrin-pixbuf.so";
    static constexpr const char* symbol = "kestrinPixbufModule";

    std::optional<Image> (*decodeWithPixbufLoader)(ByteBuffer bytes, ImageFormat format);
    std::optional<Bitmap> (*decodePixbufLoaderRaster)(std::span<const std::byte> bytes,
                                                      ImageFormat format,
                                                      std::optional<PixelSize> target,
                                                      bool transposed);
};

// Drawing, into bitmaps and vector documents: Cairo.
struct GraphicsModule {
    static constexpr std::string_view fileName = "kestrin-graphics.so";
    static constexpr const char* symbol = "kestrinGraphicsModule";

    Bitmap (*drawBitmap)(const Canvas& canvas, const DrawingPass& draw);
    void (*writeVector)(VectorFormat format, const Canvas& canvas, const DrawingPass& draw,
                        int fileDescriptor);
};

// A canvas of images alone, composed with pixman.
struct RasterModule {
    static constexpr std::string_view fileName = "kestrin-raster.so";
    static constexpr const char* symbol = "kestrinRasterModule";

    Bitmap (*composeImages)(const RasterCanvas& canvas, std::span<const PlacedImage> images);
};

// Text drawing and fonts: Pango, HarfBuzz and the font configuration.
struct TextModule {
    static constexpr std::string_view fileName = "kestrin-text.so";
    static constexpr const char* symbol = "kestrinTextModule";

    void (*drawText)(cairo_t* cairo, std::string_view text, const Rect& rect,
                     const TextAttributes& attributes, const RgbaColor& color);
    void (*startLoadingFonts)();
};

// Unicode normalization and number formatting: ICU.
struct UnicodeModule {
    static constexpr std::string_view fileName = "kestrin-unicode.so";
    static constexpr const char* symbol = "kestrinUnicodeModule";

    bool (*nfcAvailable)();
    ComposedText (*composedNfc)(std::string_view text);
    bool (*icuTakesNoRoom)(char32_t codePoint);
    std::string (*formatDecimal)(const std::string& icuLocale, std::int64_t number);
};

// SHA-256 of large input: libcrypto.
struct DigestModule {
    static constexpr std::string_view fileName = "kestrin-digest.so";
    static constexpr const char* symbol = "kestrinDigestModule";

    LibcryptoSha256 (*begin)();
    void (*update)(LibcryptoSha256& digest, std::span<const std::byte> bytes);
    std::array<std::uint8_t, 32> (*finish)(LibcryptoSha256& digest);
    void (*release)(LibcryptoSha256State* state);
};

}  // namespace platform
