// PNG through libpng, one row at a time: only the reduced raster and one row of the image are in
// memory, whatever the image's pixel size. gdk-pixbuf's own PNG loader would allocate the whole
// image first. Making the image checks the signature, the header and every chunk's checksum; only
// drawing inflates the rows, once.
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/images/BoxFilter.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/ImageRaster.h"
#include "platform/images/PngStructs.h"

namespace platform {
namespace {

// Memory stays bounded for any PNG; these bound the time spent inflating and converting rows that
// are mostly dropped, as a 25 MiB file can inflate to some 25 GB. 2 GiB of data holds a 20000 x
// 20000 RGBA image at 8 bits a sample and a greyscale one at 16.
constexpr std::int64_t maxPngPixels = std::int64_t{1} << 30;
constexpr std::int64_t maxPngDataBytes = std::int64_t{1} << 31;
// Bounds the row buffer and the table of rows.
constexpr png_uint_32 maxPngSide = 1u << 20;
constexpr double inchesPerMetre = 0.0254;

struct ByteSource {
    const png_byte* data;
    std::size_t size;
    std::size_t offset = 0;
};

void readBytes(png_structp png, png_bytep out, std::size_t length) {
    auto& source = *static_cast<ByteSource*>(png_get_io_ptr(png));
    if (length > source.size - source.offset) png_error(png, "truncated");
    std::memcpy(out, source.data + source.offset, length);
    source.offset += length;
}

struct PngLayout {
    PixelSize size;
    std::int64_t dataBytes = 0;  // of the inflated rows
    bool interlaced = false;
    int channels = 0;  // of a row as read
    double dotsPerInchX = 0;
    double dotsPerInchY = 0;
};

double dotsPerInch(png_uint_32 pixelsPerMetre) {
    // Writers mostly store a whole number of dots per inch, rounded to whole pixels per metre
    // (144 dpi as 5669); such a value is taken back to the whole number it stands for.
    const double exact = pixelsPerMetre * inchesPerMetre;
    const double whole = std::round(exact);
    return std::llround(whole / inchesPerMetre) == pixelsPerMetre ? whole : exact;
}

// The pixels of one Adam7 pass (or of the whole image when it is not interlaced) as a grid.
struct PassGrid {
    std::int64_t startX = 0;
    std::int64_t startY = 0;
    int shiftX = 0;
    int shiftY = 0;

    std::int64_t columns(std::int64_t width) const {
        return (width + (std::int64_t{1} << shiftX) - 1 - startX) >> shiftX;
    }
    std::int64_t rows(std::int64_t height) const {
        return (height + (std::int64_t{1} << shiftY) - 1 - startY) >> shiftY;
    }
    bool hasColumn(std::int64_t x) const {
        return x >= startX && ((x - startX) & ((std::int64_t{1} << shiftX) - 1)) == 0;
    }
    std::int64_t column(std::int64_t x) const { return (x - startX) >> shiftX; }
    std::int64_t imageRow(std::int64_t passRow) const { return startY + (passRow << shiftY); }
};

PassGrid passGrid(bool interlaced, int pass) {
    if (!interlaced) return {};
    return {PNG_PASS_START_COL(pass), PNG_PASS_START_ROW(pass), PNG_PASS_COL_SHIFT(pass),
            PNG_PASS_ROW_SHIFT(pass)};
}

// Nearest sampling: each raster pixel shows the image pixel under its centre. Rows arrive in any
// pass order, so an interlaced image needs no more memory than a plain one.
class NearestSampler {
  public:
    NearestSampler(PixelSize image, int channels, ImagePixels& raster)
        : channels_(channels),
          raster_(raster),
          imageColumns_(static_cast<std::size_t>(raster.width())),
          rasterRows_(static_cast<std::size_t>(image.height), -1) {
        const auto centre = [](std::int64_t index, std::int64_t from, std::int64_t to) {
            return (2 * index + 1) * from / (2 * to);
        };
        const std::int64_t width = raster.width();
        const std::int64_t height = raster.height();
        for (std::int64_t x = 0; x < width; ++x) imageColumns_[x] = centre(x, image.width, width);
        for (std::int64_t y = 0; y < height; ++y) {
            rasterRows_[static_cast<std::size_t>(centre(y, image.height, height))] =
                static_cast<std::int32_t>(y);
        }
    }

    // Takes what the raster shows of one row of a pass.
    void takeRow(const PassGrid& pass, std::int64_t passRow, const png_byte* row) const {
        const std::int32_t rasterRow =
            rasterRows_[static_cast<std::size_t>(pass.imageRow(passRow))];
        if (rasterRow < 0) return;
        std::uint32_t* out = raster_.row(rasterRow);
        for (std::size_t x = 0; x < imageColumns_.size(); ++x) {
            if (!pass.hasColumn(imageColumns_[x])) continue;
            out[x] = rasterPixel(row + channels_ * pass.column(imageColumns_[x]));
        }
    }

  private:
    std::uint32_t rasterPixel(const png_byte* sample) const {
        switch (channels_) {
            case 1:  // grey
                return premultipliedPixel(sample[0], sample[0], sample[0], 0xff);
            case 2:  // grey and alpha
                return premultipliedPixel(sample[0], sample[0], sample[0], sample[1]);
            case 3:
                return premultipliedPixel(sample[0], sample[1], sample[2], 0xff);
            default:
                return premultipliedPixel(sample[0], sample[1], sample[2], sample[3]);
        }
    }

    int channels_;
    ImagePixels& raster_;
    std::vector<std::int64_t> imageColumns_;  // per raster column
    std::vector<std::int32_t> rasterRows_;    // per image row: the raster row showing it, or -1
};

// Box filtering takes the rows of a plain image, which arrive in order.
struct InOrderRows {
    BoxFilter& filter;
    void takeRow(const PassGrid&, std::int64_t, const png_byte* row) const { filter.addRow(row); }
};

// The two functions below are the only callers of libpng that can fail. Its long jump lands in
// their setjmp, so they hold nothing that needs destroying.

// Reads the chunks before the image data and asks for rows of 8-bit grey or RGB samples, with
// alpha when the image has transparency. (Rows without conversion to RGBA are cheaper to inflate,
// to check and to sample.)
bool readLayout(png_structp png, png_infop info, PngLayout& layout) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, maxPngSide, maxPngSide);
    // The chunks' checksums, checked when the image is made, already vouch for the compressed
    // bytes; the stream's own checksum would be a sizeable part of a drawing's time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Text and colour profiles show nothing on a cover, and inflating them is all that a file of
    // thousands of compressed ones would cost: a cover's 25 MiB holds gigabytes of compressed text.
    static constexpr png_byte unread[] = "zTXt\0iTXt\0tEXt\0iCCP\0sPLT";  // names of 5 bytes
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unread, 5);
    png_read_info(png, info);
    layout.size = {png_get_image_width(png, info), png_get_image_height(png, info)};
    layout.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    layout.dataBytes = static_cast<std::int64_t>(png_get_rowbytes(png, info)) * layout.size.height;
    png_uint_32 perMetreX = 0;
    png_uint_32 perMetreY = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &perMetreX, &perMetreY, &unit) && unit == PNG_RESOLUTION_METER) {
        layout.dotsPerInchX = dotsPerInch(perMetreX);
        layout.dotsPerInchY = dotsPerInch(perMetreY);
    }
    png_set_expand(png);
    png_set_strip_16(png);  // as gdk-pixbuf's loader does
    png_read_update_info(png, info);
    layout.channels = png_get_channels(png, info);
    return true;
}

template <typename Sampler>
bool readPasses(png_structp png, const PngLayout& layout, png_bytep row, Sampler& sampler) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int passes = layout.interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const PassGrid grid = passGrid(layout.interlaced, pass);
        // libpng skips the passes that hold no pixels of a small image.
        if (grid.columns(layout.size.width) <= 0) continue;
        const std::int64_t rows = grid.rows(layout.size.height);
        for (std::int64_t passRow = 0; passRow < rows; ++passRow) {
            png_read_row(png, row, nullptr);
            sampler.takeRow(grid, passRow, row);
        }
    }
    return true;
}

std::uint32_t bigEndian32(const png_byte* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Whether every chunk from the signature to IEND is whole and matches its checksum: what tells a
// damaged file from an image without inflating its rows. Bytes after IEND are not the image's.
bool chunksIntact(std::span<const std::byte> bytes) {
    const auto* data = reinterpret_cast<const png_byte*>(bytes.data());
    constexpr std::size_t signatureBytes = 8;
    constexpr std::size_t lengthBytes = 4, typeBytes = 4, checksumBytes = 4;
    std::size_t offset = signatureBytes;
    while (bytes.size() - offset >= lengthBytes + typeBytes + checksumBytes) {
        const std::size_t length = bigEndian32(data + offset);
        const png_byte* type = data + offset + lengthBytes;
        if (length > bytes.size() - offset - lengthBytes - typeBytes - checksumBytes) return false;
        const png_byte* checksum = type + typeBytes + length;
        if (crc32_z(0, type, typeBytes + length) != bigEndian32(checksum)) return false;
        if (std::memcmp(type, "IEND", typeBytes) == 0) return true;
        offset = static_cast<std::size_t>(checksum + checksumBytes - data);
    }
    return false;
}

// A PNG file being read: first its layout, then its rows.
class PngFile {
  public:
    explicit PngFile(std::span<const std::byte> bytes)
        : source_{reinterpret_cast<const png_byte*>(bytes.data()), bytes.size()} {
        if (reader_.valid()) png_set_read_fn(reader_.png(), &source_, readBytes);
    }

    // Reads the chunks before the image data; false when they are damaged or declare more than
    // the limits allow.
    bool open() {
        return reader_.valid() && readLayout(reader_.png(), reader_.info(), layout_) &&
               pixelCount(layout_.size) <= maxPngPixels && layout_.dataBytes <= maxPngDataBytes;
    }
    const PngLayout& layout() const noexcept { return layout_; }

    template <typename Sampler>
    bool readRows(Sampler& sampler) {
        std::vector<png_byte> row(png_get_rowbytes(reader_.png(), reader_.info()));
        return readPasses(reader_.png(), layout_, row.data(), sampler);
    }

  private:
    ByteSource source_;
    PngStructs reader_;
    PngLayout layout_;
};

}  // namespace

std::optional<Image> decodePng(ByteBuffer bytes) {
    PngFile file(bytes.bytes());
    if (!file.open() || !chunksIntact(bytes.bytes())) return std::nullopt;
    const PngLayout& layout = file.layout();
    const Size points = naturalSize(layout.size, layout.dotsPerInchX, layout.dotsPerInchY);
    return Image(std::make_shared<const ImageContents>(ImageContents{
                     EncodedImage{std::move(bytes), ImageFormat::png, ImageDecoder::libpng}}),
                 points);
}

std::optional<Bitmap> decodePngRaster(std::span<const std::byte> bytes,
                                      std::optional<PixelSize> target) {
    PngFile file(bytes);
    if (!file.open()) return std::nullopt;
    const PngLayout& layout = file.layout();
    std::optional<ImagePixels> raster = newRaster(drawingSize(layout.size, target));
    if (!raster) return std::nullopt;
    // An interlaced image's rows come pass by pass, out of order: it is sampled, not averaged.
    bool read = false;
    if (layout.interlaced) {
        NearestSampler sampler(layout.size, layout.channels, *raster);
        read = file.readRows(sampler);
    } else {
        BoxFilter filter(layout.size, layout.channels, *raster);
        InOrderRows sampler{filter};
        read = file.readRows(sampler);
    }
    if (!read) return std::nullopt;
    return bitmapOf(std::move(*raster));
}

}  // namespace platform
