// PNG output through libpng rather than Cairo's own writer: Cairo compresses at zlib's default
// level, which costs several times the drawing itself, while a thumbnail is written once and read
// soon.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/base/CocoaError.h"
#include "platform/base/WriteAll.h"
#include "platform/cairo/Rendering.h"
#include "platform/images/ImagePixels.h"
#include "platform/images/PngStructs.h"
#include "platform/images/StraightPixel.h"

namespace platform {
namespace {

// Fast compression at zlib's own window and table sizes: smaller ones, tried to spare fresh memory,
// took longer to compress than the memory they spared (0.4 ms of a thumbnail's 14 and 1.4 ms of a
// preview card's 42, in processor time).
constexpr int compressionLevel = 1;
constexpr int compressionMemoryLevel = 8;
constexpr int compressionWindowBits = 15;
constexpr int rowFilter = PNG_FILTER_UP;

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
bool encode(png_structp png, png_infop info, cairo_surface_t* surface, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compressionLevel);
    png_set_compression_mem_level(png, compressionMemoryLevel);
    png_set_compression_window_bits(png, compressionWindowBits);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, rowFilter);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        straightRgbaRow(
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride),
            width, row);
        png_write_row(png, row);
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
    std::vector<png_byte> row(4 * static_cast<std::size_t>(bitmap.width()));
    if (!encode(writer.png(), writer.info(), bitmap.pixels().surface.get(), row.data())) {
        throwSystemError(output.error != 0 ? output.error : ENOMEM);
    }
}

}  // namespace platform
