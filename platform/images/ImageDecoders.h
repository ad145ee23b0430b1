// The decoders behind decodeImage: libpng for PNG, so that a PNG of any size is read row by row
// into a reduced raster; libjpeg for the common JPEG; gdk-pixbuf's loaders
// (pixbuf/PixbufLoaderDecoding.h) for the others. A format that decodes cheaply at a reduced size
// (PNG, JPEG, a still WebP) is only checked when the image is made and keeps its bytes; each
// drawing decodes them at the size it draws at. The others keep their raster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/base/ByteBuffer.h"
#include "platform/drawing/Image.h"
#include "platform/images/Bitmap.h"
#include "platform/images/PixelSize.h"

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

// What decides the memory and time libjpeg needs for a JPEG file. A progressive JPEG, or one whose
// first scan leaves components out, is decoded from a buffer of every block's coefficients (128
// bytes a block, at full size) whatever size is asked, and each scan goes over all those blocks.
struct JpegLayout {
    std::int64_t coefficientBufferBytes = 0;  // 0 when decoded scan by scan, or headers unread
    std::int64_t scans = 0;  // SOS markers from the first on; counted only for that buffer
};
JpegLayout jpegLayout(std::span<const std::byte> bytes) noexcept;

// The number of images in a GIF file, up to where it ends or stops making sense.
std::int64_t gifFrames(std::span<const std::byte> bytes) noexcept;

// The decoders that decode an image's bytes when it is drawn.
enum class ImageDecoder { libpng, libjpeg, pixbufLoader };

// The rows of a JPEG as libjpeg decodes them at an eighth of its size, the scale its check
// decodes at: a drawing that libjpeg would decode at an eighth too reduces them instead.
struct JpegEighth {
    PixelSize image;  // the JPEG's own size
    int channels;     // 3 colour, 1 grey
    std::vector<std::uint8_t> samples;
};

// The bytes of an image that has been checked to decode, with the decoder that checked them: each
// drawing goes straight to it.
struct EncodedImage {
    ByteBuffer bytes;
    ImageFormat format;
    ImageDecoder decoder;
    bool transposed = false;             // its orientation tag turns it by a quarter
    std::optional<JpegEighth> eighth{};  // what libjpeg's check decoded, when worth keeping
};

// An image's raster, or its bytes.
struct ImageContents {
    std::variant<Bitmap, EncodedImage> source;
};

// The raster to draw the image with over `target` device pixels (nothing: at its natural size):
// the kept raster, or the bytes decoded at the least size the decoder offers of at least
// drawingSize and box-filtered the rest of the way, made for this drawing alone. Nothing when
// decoding fails, which only running out of memory can make happen to checked bytes.
// Defined in ImageDecoding.cpp, in the images module; the programs and the graphics module link the
// forwarder in modules/ImagesForwarding.cpp instead, which loads that module.
std::optional<Bitmap> rasterForDrawing(const ImageContents& contents,
                                       std::optional<PixelSize> target);

std::optional<Image> decodePng(ByteBuffer bytes);
std::optional<Bitmap> decodePngRaster(std::span<const std::byte> bytes,
                                      std::optional<PixelSize> target);

// A JPEG decoded straight with libjpeg, as drawn over `target` device pixels, and its natural size;
// nothing where that might not give what gdk-pixbuf's loader gives (a progressive file, another
// colour space, Exif data that may turn it, a damaged stream, a size beyond the budget): the loader
// decides then.
struct DirectJpeg {
    Bitmap raster;
    Size naturalSize;
};
std::optional<DirectJpeg> decodeJpegDirectly(std::span<const std::byte> bytes,
                                             std::optional<PixelSize> target);
// The same decode at the least size, which checks the whole stream as the loader checks it: the
// natural size, and the rows decoded when a thumbnail may be drawn from them and they are few
// enough to keep (else only the last row is decoded).
struct CheckedJpeg {
    Size naturalSize;
    std::optional<JpegEighth> eighth;
};
std::optional<CheckedJpeg> checkJpegDirectly(std::span<const std::byte> bytes);
// The raster for drawing a JPEG that checkJpegDirectly took, as decodeJpegDirectly gives it.
std::optional<Bitmap> jpegRasterForDrawing(const EncodedImage& image,
                                           std::optional<PixelSize> target);

}  // namespace platform
