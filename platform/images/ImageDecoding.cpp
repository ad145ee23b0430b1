/*
 * Chooses a decoder by the sniffed format, then turns the kept contents into rasters for drawing.
 * A PNG goes to libpng. A JPEG that libjpeg's check accepts keeps its bytes, with libjpeg recorded
 * as its decoder. Every other known format goes to gdk-pixbuf's loader. rasterForDrawing returns a
 * kept raster as it is, or hands kept bytes to the decoder recorded with them.
 */
#include "platform/images/ImageDecoding.h"

#include <cstring>

#include "platform/images/ImageDecoders.h"
#include "platform/pixbuf/PixbufLoaderDecoding.h"

namespace platform {

std::optional<Image> decodeImage(ByteBuffer bytes) {
    const std::optional<ImageFormat> format = sniffImageFormat(bytes.bytes());
    if (!format) return std::nullopt;
    if (*format == ImageFormat::png) return decodePng(std::move(bytes));
    if (*format == ImageFormat::jpeg) {
        // Checked at the least size, as the loader checks it; drawn at the size drawn.
        if (std::optional<CheckedJpeg> checked = checkJpegDirectly(bytes.bytes())) {
            return Image(std::make_shared<const ImageContents>(ImageContents{
                             EncodedImage{std::move(bytes), *format, ImageDecoder::libjpeg, false,
                                          std::move(checked->eighth)}}),
                         checked->naturalSize);
        }
    }
    // A JPEG that the direct check refuses also arrives here, so the loader decides it.
    return decodeWithPixbufLoader(std::move(bytes), *format);
}

std::optional<Image> decodeImage(std::span<const std::byte> bytes) {
    ByteBuffer copy(bytes.size());
    // Skipped for empty input, whose data pointer may be null; the size is set only after the
    // copy.
    if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
    copy.setSize(bytes.size());
    return decodeImage(std::move(copy));
}

std::optional<Bitmap> rasterForDrawing(const ImageContents& contents,
                                       std::optional<PixelSize> target) {
    // Copying the Bitmap shares its pixels rather than duplicating them.
    if (const auto* raster = std::get_if<Bitmap>(&contents.source)) return *raster;
    const auto& encoded = std::get<EncodedImage>(contents.source);
    switch (encoded.decoder) {
        case ImageDecoder::libpng:
            return decodePngRaster(encoded.bytes.bytes(), target);
        case ImageDecoder::libjpeg:
            return jpegRasterForDrawing(encoded, target);
        case ImageDecoder::pixbufLoader:
            break;
    }
    return decodePixbufLoaderRaster(encoded.bytes.bytes(), encoded.format, target,
                                    encoded.transposed);
}

}  // namespace platform
