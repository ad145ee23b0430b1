// JPEG straight through libjpeg, for the files where that gives what gdk-pixbuf's loader gives, so
// that the common cover needs neither gdk-pixbuf nor the GLib input and output stack it brings: a
// single-scan file in colour or grey, without Exif data that turns it, decoded without a single
// complaint. The loader's choices are taken as they are: the same scale, libjpeg's default
// decoding, and the resolution as the loader reads it.
// libjpeg's header expects size_t and FILE declared before it.
#include <cstdio>

#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/images/BoxFilter.h"
#include "platform/images/ExifOrientation.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/ImageRaster.h"

namespace platform {
namespace {

struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void printNothing(j_common_ptr) {}

// libjpeg reports an error by a long jump back into the function that set the jump point, which
// therefore holds no object with a destructor.
class JpegDecompression {
  public:
    JpegDecompression() noexcept {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jumpBack;
        errors.manager.output_message = printNothing;
    }
    ~JpegDecompression() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JpegDecompression(const JpegDecompression&) = delete;
    JpegDecompression& operator=(const JpegDecompression&) = delete;

    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool created = false;
};

// Reads the headers up to the first scan; false unless the file is decoded scan by scan. A
// progressive file, or one whose first scan leaves components out, is decoded from a buffer of
// every block's coefficients at full size: the loader's, with its budget for that buffer.
bool readScanByScanHeader(JpegDecompression& jpeg, std::span<const std::byte> bytes) {
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg.created = true;
    jpeg_mem_src(&jpeg.info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // All of each APP1 segment, as the loader saves it to read the Exif orientation.
    jpeg_save_markers(&jpeg.info, JPEG_APP0 + 1, 0xffff);
    return jpeg_read_header(&jpeg.info, TRUE) == JPEG_HEADER_OK &&
           !jpeg_has_multiple_scans(&jpeg.info);
}

// The loader reads every APP1 segment, and the last orientation it finds turns the picture.
bool leftUpright(const jpeg_decompress_struct& info) noexcept {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 &&
            !exifLeavesUpright(std::as_bytes(std::span(marker->data, marker->data_length)))) {
            return false;
        }
    }
    return true;
}

// Sets libjpeg to decode at the scale chosen; true when that gives the size it is to give.
bool setScale(JpegDecompression& jpeg, const JpegScale& scale) {
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg_decompress_struct& info = jpeg.info;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(scale.denominator);
    jpeg_calc_output_dimensions(&info);
    return info.output_width == scale.size.width && info.output_height == scale.size.height;
}

// A row for libjpeg to decode into and the box filter to read straight after. libjpeg-turbo writes
// a row that starts on a 32-byte boundary with non-temporal stores, which go around the cache, and
// the filter would then read every row back from memory: this one starts 16 bytes past such a
// boundary.
class CachedRow {
  public:
    explicit CachedRow(std::size_t samples) : buffer_(samples + 32), samples_(samples) {}
    std::span<JSAMPLE> samples() noexcept {
        const auto address = reinterpret_cast<std::uintptr_t>(buffer_.data());
        return {buffer_.data() + (48 - address % 32) % 32, samples_};
    }

  private:
    std::vector<JSAMPLE> buffer_;
    std::size_t samples_;
};

// Decodes every row, each into its place in `rows` when they hold them all, else over the one
// before, and hands each to `filter`, if any. True when no row gave a warning.
bool decodeRows(JpegDecompression& jpeg, std::span<JSAMPLE> rows, BoxFilter* filter) {
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg_decompress_struct& info = jpeg.info;
    if (!jpeg_start_decompress(&info)) return false;
    const std::size_t rowSamples = static_cast<std::size_t>(info.output_width) *
                                   static_cast<std::size_t>(info.output_components);
    const bool everyRow = rows.size() >= rowSamples * info.output_height;
    while (info.output_scanline < info.output_height) {
        JSAMPLE* row = rows.data() + (everyRow ? rowSamples * info.output_scanline : 0);
        JSAMPROW next[] = {row};
        if (jpeg_read_scanlines(&info, next, 1) != 1) return false;
        if (filter != nullptr) filter->addRow(row);
    }
    jpeg_finish_decompress(&info);
    return info.err->num_warnings == 0;
}

// Reads and checks every row as decodeRows does, but decodes only the last into `row`: libjpeg
// passes over the others by their entropy decoding alone, which meets the same damage and warns the
// same. Skipping to the very end would leave the last rows' data unread. True when no row gave a
// warning.
bool checkRows(JpegDecompression& jpeg, std::span<JSAMPLE> row) {
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg_decompress_struct& info = jpeg.info;
    if (!jpeg_start_decompress(&info)) return false;
    jpeg_skip_scanlines(&info, info.output_height - 1);
    JSAMPROW next[] = {row.data()};
    if (jpeg_read_scanlines(&info, next, 1) != 1) return false;
    jpeg_finish_decompress(&info);
    return info.err->num_warnings == 0;
}

// Dots per inch as the loader gives them: whole numbers, from dots per centimetre rounded.
double dotsPerInch(const jpeg_decompress_struct& info, unsigned density) noexcept {
    switch (info.density_unit) {
        case 1:
            return density;
        case 2:
            return static_cast<int>(std::round(density * 2.54));
        default:
            return 0;
    }
}

// What a direct decode needs to know of a file: its size and samples a pixel.
struct DirectHeader {
    PixelSize image;
    int channels;
};

// Reads the headers of a file that decodes straight as the loader decodes it, and sets the scale
// for a raster of drawingSize over `target`.
std::optional<DirectHeader> prepareDirectDecode(JpegDecompression& jpeg,
                                                std::span<const std::byte> bytes,
                                                std::optional<PixelSize> target) {
    if (!readScanByScanHeader(jpeg, bytes) || !leftUpright(jpeg.info)) return std::nullopt;
    const jpeg_decompress_struct& info = jpeg.info;
    const bool colour = info.out_color_space == JCS_RGB && info.num_components == 3;
    const bool grey = info.out_color_space == JCS_GRAYSCALE && info.num_components == 1;
    if (!colour && !grey) return std::nullopt;
    const PixelSize image{info.image_width, info.image_height};
    const std::optional<JpegScale> scale = jpegScale(image, target);
    if (!scale || !setScale(jpeg, *scale)) return std::nullopt;
    return DirectHeader{image, colour ? 3 : 1};
}

Size naturalSizeOf(const jpeg_decompress_struct& info) {
    return naturalSize({info.image_width, info.image_height}, dotsPerInch(info, info.X_density),
                       dotsPerInch(info, info.Y_density));
}

// An image keeps the rows its check decoded only while they are few: 1 MiB holds the eighth of a
// colour JPEG of about 4,700 x 4,700 pixels. Larger ones are decoded again when drawn.
constexpr std::size_t maxKeptEighthSamples = std::size_t{1} << 20;
// Nor are they worth decoding when even the smallest thumbnail a desktop asks for (128 pixels, the
// freedesktop "normal" size) is drawn at a larger scale: the check then reads the stream without
// making rows of it.
constexpr std::int64_t minKeptEighthSide = 128;

// The size of the kept rows when a drawing over `target` would decode at an eighth too.
std::optional<PixelSize> eighthFor(const JpegEighth& eighth, std::optional<PixelSize> target) {
    const std::optional<JpegScale> scale = jpegScale(eighth.image, target);
    if (!scale || scale->denominator != 8) return std::nullopt;
    return scale->size;
}

std::optional<Bitmap> reducedEighth(const JpegEighth& eighth, PixelSize size,
                                    std::optional<PixelSize> target) {
    std::optional<ImagePixels> raster = newRaster(drawingSize(size, target));
    if (!raster) return std::nullopt;
    BoxFilter filter(size, eighth.channels, *raster);
    const std::size_t rowSamples = static_cast<std::size_t>(size.width) * eighth.channels;
    for (std::size_t offset = 0; offset < eighth.samples.size(); offset += rowSamples) {
        filter.addRow(eighth.samples.data() + offset);
    }
    return bitmapOf(std::move(*raster));
}

}  // namespace

std::optional<DirectJpeg> decodeJpegDirectly(std::span<const std::byte> bytes,
                                             std::optional<PixelSize> target) {
    JpegDecompression jpeg;
    const std::optional<DirectHeader> header = prepareDirectDecode(jpeg, bytes, target);
    if (!header) return std::nullopt;
    const PixelSize decoded{jpeg.info.output_width, jpeg.info.output_height};
    std::optional<ImagePixels> raster = newRaster(drawingSize(decoded, target));
    if (!raster) return std::nullopt;
    BoxFilter filter(decoded, header->channels, *raster);
    CachedRow row(static_cast<std::size_t>(decoded.width) * header->channels);
    if (!decodeRows(jpeg, row.samples(), &filter)) return std::nullopt;
    return DirectJpeg{bitmapOf(std::move(*raster)), naturalSizeOf(jpeg.info)};
}

std::optional<CheckedJpeg> checkJpegDirectly(std::span<const std::byte> bytes) {
    JpegDecompression jpeg;
    // The least size decodes at an eighth, as the loader's check does.
    const std::optional<DirectHeader> header = prepareDirectDecode(jpeg, bytes, PixelSize{1, 1});
    if (!header) return std::nullopt;
    const std::size_t rowSamples = static_cast<std::size_t>(jpeg.info.output_width) *
                                   static_cast<std::size_t>(header->channels);
    const std::size_t samples = rowSamples * jpeg.info.output_height;
    const bool kept =
        samples <= maxKeptEighthSamples &&
        longerSide({jpeg.info.output_width, jpeg.info.output_height}) >= minKeptEighthSide;
    std::vector<JSAMPLE> rows(kept ? samples : rowSamples);
    if (!(kept ? decodeRows(jpeg, rows, nullptr) : checkRows(jpeg, rows))) return std::nullopt;
    CheckedJpeg checked{naturalSizeOf(jpeg.info), std::nullopt};
    if (kept) checked.eighth = JpegEighth{header->image, header->channels, std::move(rows)};
    return checked;
}

std::optional<Bitmap> jpegRasterForDrawing(const EncodedImage& image,
                                           std::optional<PixelSize> target) {
    if (image.eighth) {
        if (const std::optional<PixelSize> size = eighthFor(*image.eighth, target)) {
            return reducedEighth(*image.eighth, *size, target);
        }
    }
    std::optional<DirectJpeg> direct = decodeJpegDirectly(image.bytes.bytes(), target);
    if (!direct) return std::nullopt;
    return std::move(direct->raster);
}

}  // namespace platform
