// PNG output through libpng rather than Cairo's own writer: Cairo compresses at zlib's default
// level, which costs several times the drawing itself, while a thumbnail is written once and read
// soon.
#include "platform/png/PngWriting.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/base/CocoaError.h"
#include "platform/base/WriteAll.h"
#include "platform/images/ImagePixels.h"
#include "platform/images/PngStructs.h"
#include "platform/images/StraightPixel.h"

namespace platform {
namespace {

// Fast compression at zlib's own window and table sizes: smaller ones, which spare fresh memory,
// cost more time in compressing than the memory they spare saves.
constexpr int compressionLevel = 1;
constexpr int compressionMemoryLevel = 8;
constexpr int compressionWindowBits = 15;
constexpr int rowFilter = PNG_FILTER_UP;

// How the rows are stored. An opaque picture, such as a card or the thumbnail of a photograph,
// leaves out the alpha channel: a quarter less to compress. On its rows run-length matching alone
// compresses faster and smaller than the default search; with alpha it is slower, so those keep
// the default.
struct PngLayout {
    int colourType;
    int channels;
    int strategy;
};

constexpr PngLayout opaqueLayout{PNG_COLOR_TYPE_RGB, 3, Z_RLE};
constexpr PngLayout translucentLayout{PNG_COLOR_TYPE_RGB_ALPHA, 4, Z_DEFAULT_STRATEGY};

struct PngOutput {
    int fileDescriptor;
    int error = 0;
};

void writeBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    output->error = writeAll(output->fileDescriptor, data, length);
    if (output->error != 0) png_error(png, "cannot write the file");
}

void flushNothing(png_structp) {}

bool everyPixelOpaque(const ImagePixels& raster) {
    for (int y = 0; y < raster.height(); ++y) {
        const std::uint32_t* row = raster.row(y);
        for (int x = 0; x < raster.width(); ++x) {
            if (row[x] < 0xff000000) return false;
        }
    }
    return true;
}

// Opaque pixels are their own colour (see straightPixel); the alpha byte is left out.
void rgbRow(const std::uint32_t* source, int width, png_bytep row) {
    for (int x = 0; x < width; ++x) {
        png_bytep out = row + 3 * x;
        out[0] = static_cast<png_byte>(source[x] >> 16);
        out[1] = static_cast<png_byte>(source[x] >> 8);
        out[2] = static_cast<png_byte>(source[x]);
    }
}

void straightRgbaRow(const std::uint32_t* source, int width, png_bytep row) {
    for (int x = 0; x < width; ++x) {
        const Pixel pixel = straightPixel(source[x]);
        png_bytep out = row + 4 * x;
        out[0] = pixel.red;
        out[1] = pixel.green;
        out[2] = pixel.blue;
        out[3] = pixel.alpha;
    }
}

// False when libpng gave up.
bool encode(png_structp png, png_infop info, const ImagePixels& raster,
            std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int width = raster.width();
    const int height = raster.height();
    const bool opaque = everyPixelOpaque(raster);
    const PngLayout& layout = opaque ? opaqueLayout : translucentLayout;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 layout.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compressionLevel);
    png_set_compression_mem_level(png, compressionMemoryLevel);
    png_set_compression_window_bits(png, compressionWindowBits);
    png_set_compression_strategy(png, layout.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, rowFilter);
    png_write_info(png, info);
    row.resize(static_cast<std::size_t>(layout.channels) * static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        if (opaque) {
            rgbRow(raster.row(y), width, row.data());
        } else {
            straightRgbaRow(raster.row(y), width, row.data());
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void writePng(const Bitmap& bitmap, int fileDescriptor) {
    const PngStructs writer(PngDirection::write);
    if (!writer.valid()) throwSystemError(std::errc::not_enough_memory);
    PngOutput output{fileDescriptor};
    png_set_write_fn(writer.png(), &output, writeBytes, flushNothing);
    std::vector<png_byte> row;
    if (!encode(writer.png(), writer.info(), bitmap.pixels(), row)) {
        throwSystemError(output.error != 0 ? output.error : ENOMEM);
    }
}

}  // namespace platform
