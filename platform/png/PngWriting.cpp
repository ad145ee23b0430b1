// PNG output through libdeflate rather than Cairo's writer or libpng with zlib: a thumbnail or
// card is written once and read soon, so it is deflated at libdeflate's fastest level, which
// takes about half the time of zlib's fastest for an output of about the same size. libdeflate
// compresses in one piece, so the whole file is made in memory and written at once.
#include "platform/png/PngWriting.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/base/PageMapping.h"
#include "platform/base/UniqueCPtr.h"
#include "platform/base/WriteAll.h"
#include "platform/png/PngRows.h"

namespace platform {
namespace {

constexpr int compressionLevel = 1;

constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t chunkFraming = 12;  // length, type and CRC
constexpr std::size_t headerData = 13;
constexpr std::size_t headerEnd = signature.size() + chunkFraming + headerData;
// The IDAT chunks' size, which the parent's check of the file allows for (CheckedImage.h).
constexpr std::size_t imageDataChunk = 8192;
constexpr std::uint8_t rgbColour = 2;
constexpr std::uint8_t rgbaColour = 6;

using Compressor = UniqueCPtr<libdeflate_compressor, libdeflate_free_compressor>;

void putBigEndian32(std::uint8_t* at, std::size_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Frames `length` bytes of data that already sit at `at` + 8 as a chunk: its length and type
// before them, the CRC of type and data after. Returns where the next chunk starts.
std::uint8_t* framedChunk(std::uint8_t* at, std::string_view type, std::size_t length) {
    putBigEndian32(at, length);
    std::memcpy(at + 4, type.data(), 4);
    putBigEndian32(at + 8 + length, libdeflate_crc32(0, at + 4, 4 + length));
    return at + chunkFraming + length;
}

std::uint8_t* imageHeader(std::uint8_t* at, const ImagePixels& raster, bool opaque) {
    putBigEndian32(at + 8, static_cast<std::size_t>(raster.width()));
    putBigEndian32(at + 12, static_cast<std::size_t>(raster.height()));
    at[16] = 8;  // bits a channel
    at[17] = opaque ? rgbColour : rgbaColour;
    at[18] = 0;  // deflate
    at[19] = 0;  // filtered row by row
    at[20] = 0;  // not interlaced
    return framedChunk(at, "IHDR", headerData);
}

}  // namespace

void writePng(const Bitmap& bitmap, int fileDescriptor) {
    const ImagePixels& raster = bitmap.pixels();
    const bool opaque = everyPixelOpaque(raster);
    const std::size_t rowsSize = pngRowsSize(raster, opaque);
    const Compressor compressor(libdeflate_alloc_compressor(compressionLevel));
    if (!compressor) throwSystemError(std::errc::not_enough_memory);

    // The file follows the rows in one mapping: the rows, written whole, fill most of a large
    // picture's huge page, and its file mostly fits in the rest. The deflated rows go where they
    // leave room for every chunk's framing before them; each chunk then moves down into its place,
    // never past the start of the next one's data.
    const std::size_t deflatedAtMost = libdeflate_zlib_compress_bound(compressor.get(), rowsSize);
    const std::size_t chunksAtMost = (deflatedAtMost + imageDataChunk - 1) / imageDataChunk;
    const std::size_t deflatedStart = headerEnd + chunksAtMost * chunkFraming;
    const std::size_t fileAtMost = deflatedStart + deflatedAtMost + chunkFraming;
    const PageMapping memory(rowsSize + fileAtMost, rowsSize >= PageMapping::hugeFrom);
    if (memory.empty()) throwSystemError(std::errc::not_enough_memory);
    auto* const rows = reinterpret_cast<std::uint8_t*>(memory.data());
    std::uint8_t* const file = rows + rowsSize;
    writePngRows(raster, opaque, rows);
    const std::size_t deflated = libdeflate_zlib_compress(compressor.get(), rows, rowsSize,
                                                          file + deflatedStart, deflatedAtMost);
    if (deflated == 0) throwSystemError(std::errc::no_buffer_space);

    std::memcpy(file, signature.data(), signature.size());
    std::uint8_t* at = imageHeader(file + signature.size(), raster, opaque);
    for (std::size_t done = 0; done < deflated; done += imageDataChunk) {
        const std::size_t length = std::min(imageDataChunk, deflated - done);
        std::memmove(at + 8, file + deflatedStart + done, length);
        at = framedChunk(at, "IDAT", length);
    }
    at = framedChunk(at, "IEND", 0);
    if (const int error = writeAll(fileDescriptor, file, static_cast<std::size_t>(at - file))) {
        throwSystemError(error);
    }
}

}  // namespace platform
