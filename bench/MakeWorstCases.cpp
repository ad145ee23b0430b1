// make-worst-cases DIR: writes book packages at the edges of what the limits allow, one per case,
// for bench/worst_cases.sh: covers of extreme pixel size in every format the decoder takes, each
// padded to the 25 MiB cover limit; 64 MiB book files nested as deep as the parser goes or made of
// nothing but numbers; a cover id of 1 MiB among 10,000 other ids; and entries of the wrong kind
// (a FIFO manifest, a device cover, a styles directory). The images are of one colour, so they are
// written without encoding any pixels.
//
// make-worst-cases --doublings DIR: writes, for bench/doubling.sh, five books for each dimension
// of a book's input (the cover id's length, the number of assets, the number of keys, the nesting
// depth, the title's length, the number of escapes in a string), each level twice the one before
// in that dimension alone: DIR/<dimension>-<level>.kbook, levels 0 to 4.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/PackageLimits.h"
#include "support/BookPackageBuilder.h"
#include "support/GeneratedImages.h"
#include "support/PngPasses.h"
#include "support/TextBytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

void littleEndian(Bytes& out, std::uint64_t value, int bytes) {
    for (int index = 0; index < bytes; ++index)
        out += static_cast<char>(value >> (8 * index) & 0xFF);
}

void bigEndian(Bytes& out, std::uint64_t value, int bytes) {
    for (int index = bytes - 1; index >= 0; --index)
        out += static_cast<char>(value >> (8 * index) & 0xFF);
}

// Raw deflate of `count` zero bytes ending in a full flush, so that copies of it can follow one
// another; `finish` ends the stream instead.
Bytes deflateZeros(std::size_t count, bool finish) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    const Bytes zeros(count, '\0');
    Bytes out(deflateBound(&stream, count) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(count);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, finish ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zlib stream of `count` zero bytes, made of copies of one compressed mebibyte: some gigabytes
// of image data are written in a moment.
Bytes zlibOfZeros(std::uint64_t count) {
    constexpr std::size_t chunk = 1 << 20;
    const Bytes block = deflateZeros(chunk, false);
    Bytes out = "\x78\xDA";
    for (std::uint64_t done = 0; done + chunk <= count; done += chunk) out += block;
    out += deflateZeros(count % chunk, true);
    bigEndian(out, (count % 65521) << 16 | 1, 4);  // Adler-32 of zero bytes
    return out;
}

void pngChunk(Bytes& out, std::string_view type, std::string_view data) {
    bigEndian(out, data.size(), 4);
    const std::size_t start = out.size();
    out += type;
    out += data;
    const auto* typeAndData = reinterpret_cast<const Bytef*>(out.data() + start);
    bigEndian(out, crc32(0, typeAndData, static_cast<uInt>(out.size() - start)), 4);
}

// Colour types: 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA.
Bytes png(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
          bool interlaced) {
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const auto rowBytes = [&](std::uint64_t pixels) {
        return (pixels * channels * bitDepth + 7) / 8;
    };
    std::uint64_t rawSize = 0;
    for (const auto& pass : testing_support::pngPasses(interlaced)) {
        const std::uint64_t columns = testing_support::passCount(pass.startX, pass.stepX, width);
        const std::uint64_t rows = testing_support::passCount(pass.startY, pass.stepY, height);
        if (columns > 0) rawSize += rows * (1 + rowBytes(columns));
    }
    Bytes out = "\x89PNG\r\n\x1A\n";
    Bytes header;
    bigEndian(header, width, 4);
    bigEndian(header, height, 4);
    header += {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0,
               static_cast<char>(interlaced)};
    pngChunk(out, "IHDR", header);
    const Bytes data = zlibOfZeros(rawSize);
    for (std::size_t offset = 0; offset < data.size(); offset += 1 << 20) {
        pngChunk(out, "IDAT", std::string_view(data).substr(offset, 1 << 20));
    }
    pngChunk(out, "IEND", "");
    return out;
}

// One grey pixel after as many zTXt chunks, of 8 MB of text each, as fit in the cover limit.
Bytes pngFullOfText() {
    Bytes out = png(1, 1, 8, 0, false);
    const std::size_t imageStart = out.find("IDAT") - 4;
    Bytes chunk;
    pngChunk(chunk, "zTXt", Bytes("Comment\0\0", 9) + zlibOfZeros(8'000'000));
    Bytes text;
    while (out.size() + text.size() + chunk.size() <=
           static_cast<std::size_t>(model::limits::coverImage)) {
        text += chunk;
    }
    return out.insert(imageStart, text);
}

// A progressive JPEG with as many end-of-band scans as fit in the cover limit.
Bytes progressiveJpegOfEveryScanThatFits(std::uint16_t width, std::uint16_t height) {
    const std::size_t bare = testing_support::progressiveGreyJpeg(width, height, 0).size();
    const std::size_t scan = testing_support::progressiveGreyJpeg(width, height, 1).size() - bare;
    const auto limit = static_cast<std::size_t>(model::limits::coverImage);
    return testing_support::progressiveGreyJpeg(width, height, (limit - bare) / scan);
}

// LZW of `count` pixels of colour 0 with a minimum code size of 2. On one colour LZW's table
// holds runs of every length up to the longest, so each code is the longest run that fits.
Bytes gifPixels(std::uint64_t count) {
    constexpr std::uint32_t clear = 4, end = 5, first = 6, tableSize = 4096;
    Bytes packed;
    std::uint32_t bitBuffer = 0, bitCount = 0, width = 3;
    const auto emit = [&](std::uint32_t code) {
        bitBuffer |= code << bitCount;
        bitCount += width;
        for (; bitCount >= 8; bitCount -= 8, bitBuffer >>= 8)
            packed += static_cast<char>(bitBuffer & 0xFF);
    };
    emit(clear);
    std::uint32_t encoderNext = first, decoderNext = first;
    for (bool firstCode = true; count > 0; firstCode = false) {
        const std::uint64_t length = std::min<std::uint64_t>(1 + encoderNext - first, count);
        emit(length == 1 ? 0 : first + static_cast<std::uint32_t>(length) - 2);
        count -= length;
        if (encoderNext < tableSize) ++encoderNext;
        // The decoder adds an entry for every code but the first, one entry behind the encoder,
        // and widens its codes when its table reaches the next power of two.
        if (!firstCode && decoderNext < tableSize) ++decoderNext;
        if (decoderNext == (1u << width) && width < 12) ++width;
    }
    emit(end);
    if (bitCount > 0) packed += static_cast<char>(bitBuffer & 0xFF);
    Bytes blocks = "\x02";
    for (std::size_t offset = 0; offset < packed.size(); offset += 255) {
        const std::string_view block = std::string_view(packed).substr(offset, 255);
        blocks += static_cast<char>(block.size());
        blocks += block;
    }
    return blocks + Bytes(1, '\0');
}

Bytes gif(std::uint16_t width, std::uint16_t height, std::uint32_t frames) {
    Bytes out = "GIF89a";
    littleEndian(out, width, 2);
    littleEndian(out, height, 2);
    out += Bytes("\x80\x00\x00\x20\x40\x60\xFF\xFF\xFF", 9);
    if (frames > 1) out += Bytes("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const Bytes pixels = gifPixels(std::uint64_t{width} * height);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        out += Bytes("\x21\xF9\x04\x00\x0A\x00\x00\x00\x2C\x00\x00\x00\x00", 13);
        littleEndian(out, width, 2);
        littleEndian(out, height, 2);
        out += '\0';
        out += pixels;
    }
    return out + ";";
}

// 8-bit RLE: runs of 255 pixels; `filled` false ends the bitmap at once, leaving it blank.
Bytes bmpRle8(std::uint32_t width, std::uint32_t height, bool filled) {
    Bytes data;
    for (std::uint32_t row = 0; filled && row < height; ++row) {
        for (std::uint32_t done = 0; done < width; done += 255)
            data += {static_cast<char>(std::min(255u, width - done)), 0};
        data += Bytes(2, '\0');
    }
    data += Bytes("\x00\x01", 2);
    Bytes out = "BM";
    littleEndian(out, 14 + 40 + 8 + data.size(), 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 14 + 40 + 8, 4);
    for (const std::uint64_t field : {40u, width, height}) littleEndian(out, field, 4);
    littleEndian(out, 1, 2);
    littleEndian(out, 8, 2);
    for (const std::uint64_t field :
         std::initializer_list<std::uint64_t>{1, data.size(), 2835, 2835, 2, 0}) {
        littleEndian(out, field, 4);
    }
    return out + Bytes("\x20\x40\x60\x00\xFF\xFF\xFF\x00", 8) + data;
}

// A little-endian TIFF header and its one directory of (tag, type, count, value) entries; the
// data follows at 8 + 2 + 12 * entries + 4.
Bytes tiffHeader(std::span<const std::array<std::uint32_t, 4>> entries) {
    Bytes out = "II*";
    out += '\0';
    littleEndian(out, 8, 4);
    littleEndian(out, entries.size(), 2);
    for (const auto& [tag, type, count, value] : entries) {
        littleEndian(out, tag, 2);
        littleEndian(out, type, 2);
        littleEndian(out, count, 4);
        littleEndian(out, value, 4);
    }
    littleEndian(out, 0, 4);
    return out;
}

constexpr std::uint32_t tiffDataStart = 8 + 2 + 9 * 12 + 4;  // after nine entries

// Grey, one strip, deflate; `filled` false gives the strip a few bytes only.
Bytes tiff(std::uint32_t width, std::uint32_t height, bool filled) {
    const Bytes strip = filled ? zlibOfZeros(std::uint64_t{width} * height) : zlibOfZeros(64);
    const std::array<std::array<std::uint32_t, 4>, 9> entries{{
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, 1, 8},
        {259, 3, 1, 8},
        {262, 3, 1, 1},
        {273, 4, 1, tiffDataStart},
        {277, 3, 1, 1},
        {278, 4, 1, height},
        {279, 4, 1, static_cast<std::uint32_t>(strip.size())},
    }};
    return tiffHeader(entries) + strip;
}

// A grey pixel a row and a strip a row, uncompressed, every strip the same byte: as many strips
// as a cover holds.
Bytes tiffStripPerRow(std::uint32_t height) {
    const std::uint32_t offsets = tiffDataStart + 2;
    const std::array<std::array<std::uint32_t, 4>, 9> entries{{
        {256, 4, 1, 1},
        {257, 4, 1, height},
        {258, 3, 1, 8},
        {259, 3, 1, 1},
        {262, 3, 1, 1},
        {273, 4, height, offsets},
        {277, 3, 1, 1},
        {278, 4, 1, 1},
        {279, 3, height, offsets + 4 * height},
    }};
    Bytes out = tiffHeader(entries) + Bytes("\x80\0", 2);
    for (std::uint32_t row = 0; row < height; ++row) littleEndian(out, tiffDataStart, 4);
    for (std::uint32_t row = 0; row < height; ++row) littleEndian(out, 1, 2);
    return out;
}

class BitWriter {
  public:
    void put(std::uint32_t value, int bits) {
        for (int index = 0; index < bits; ++index) {
            if (count_ % 8 == 0) bytes_ += '\0';
            bytes_.back() =
                static_cast<char>(bytes_.back() | ((value >> index & 1) << (count_ % 8)));
            ++count_;
        }
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    std::size_t count_ = 0;
};

void riffChunk(Bytes& out, std::string_view type, std::string_view data) {
    out += type;
    littleEndian(out, data.size(), 4);
    out += data;
    if (data.size() % 2 != 0) out += '\0';
}

// Lossless, opaque black: each of the five prefix codes has a single symbol, so no pixel costs
// a bit.
Bytes vp8l(std::uint32_t width, std::uint32_t height) {
    BitWriter bits;
    bits.put(0x2F, 8);
    bits.put(width - 1, 14);
    bits.put(height - 1, 14);
    bits.put(0, 1);  // no alpha
    bits.put(0, 3);  // version
    bits.put(0, 1);  // no transform
    bits.put(0, 1);  // no colour cache
    bits.put(0, 1);  // no meta prefix codes
    for (const std::uint32_t symbol :
         {0u, 0u, 0u, 255u, 0u}) {  // green, red, blue, alpha, distance
        bits.put(1, 1);             // simple code
        bits.put(0, 1);             // of one symbol
        bits.put(symbol > 1, 1);
        bits.put(symbol, symbol > 1 ? 8 : 1);
    }
    Bytes chunk;
    riffChunk(chunk, "VP8L", bits.bytes());
    return chunk;
}

Bytes riff(const Bytes& chunks) {
    Bytes out = "RIFF";
    littleEndian(out, 4 + chunks.size(), 4);
    return out + "WEBP" + chunks;
}

Bytes webpAnimation(std::uint32_t width, std::uint32_t height, std::uint32_t frames) {
    Bytes chunks;
    Bytes header(1, '\x02');  // animated
    header += Bytes(3, '\0');
    littleEndian(header, width - 1, 3);
    littleEndian(header, height - 1, 3);
    riffChunk(chunks, "VP8X", header);
    riffChunk(chunks, "ANIM", Bytes(6, '\0'));
    Bytes frame;
    littleEndian(frame, 0, 6);
    littleEndian(frame, width - 1, 3);
    littleEndian(frame, height - 1, 3);
    littleEndian(frame, 100, 3);
    frame += '\0';
    frame += vp8l(width, height);
    for (std::uint32_t index = 0; index < frames; ++index) riffChunk(chunks, "ANMF", frame);
    return riff(chunks);
}

// `entries` directory entries of 256 x 256 pixels, all naming the same 32-bit image.
Bytes ico(std::uint16_t entries) {
    Bytes image;
    for (const std::uint64_t field : {40u, 256u, 512u}) littleEndian(image, field, 4);
    littleEndian(image, 1, 2);
    littleEndian(image, 32, 2);
    for (int field = 0; field < 6; ++field) littleEndian(image, 0, 4);
    image += Bytes(256 * 256 * 4 + 256 * 32, '\0');
    Bytes out;
    littleEndian(out, 0, 2);
    littleEndian(out, 1, 2);
    littleEndian(out, entries, 2);
    const std::uint64_t offset = 6 + 16 * std::uint64_t{entries};
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        out += Bytes(4, '\0');
        littleEndian(out, 1, 2);
        littleEndian(out, 32, 2);
        littleEndian(out, image.size(), 4);
        littleEndian(out, offset, 4);
    }
    return out + image;
}

// Zero bytes after the image up to the cover limit: the decoders must not mind them.
Bytes padded(Bytes image) {
    if (image.size() > static_cast<std::size_t>(model::limits::coverImage)) {
        throw std::runtime_error("an image over the cover limit");
    }
    image.resize(model::limits::coverImage, '\0');
    return image;
}

// A sound package with a fresh preview cache and no cover file; the caller puts the case in place
// and writes it with writeCase.
testing_support::BookPackageBuilder soundPackage(std::string_view book) {
    testing_support::BookPackageBuilder package;
    package.book = book;
    package.styles = "p {}";
    package.cover = std::nullopt;
    package.previewCache =
        R"({"version": 1, "source": {"bookHash": "$bookHash", "stylesHash": "$stylesHash"}, "pageCount": 7})";
    return package;
}

// Writes the case `name` into `into`, in place of any earlier one.
fs::path writeCase(const fs::path& into, const std::string& name,
                   const testing_support::BookPackageBuilder& package) {
    const fs::path root = into / (name + ".kbook");
    fs::remove_all(root);
    package.writeAt(root);
    return root;
}

fs::path package(const fs::path& into, const std::string& name, std::string_view book) {
    return writeCase(into, name, soundPackage(book));
}

constexpr std::string_view coverBook =
    R"({"metadata": {"title": "Worst cover", "coverImageAssetId": "c"}, "assets": [{"id": "c", "filename": "cover"}]})";

// A book file of exactly the book limit: `head`, then `item` and `separator` as often as they
// fit, then `tail`, with blanks making up the rest.
Bytes filledBook(std::string_view head, std::string_view item, std::string_view separator,
                 std::string_view tail) {
    const std::size_t size = model::limits::bookFile;
    Bytes book(head);
    book.reserve(size);
    while (book.size() + separator.size() + item.size() + tail.size() <= size) {
        if (book.size() > head.size()) book += separator;
        book += item;
    }
    book += tail;
    book.resize(size, ' ');
    return book;
}

constexpr std::size_t mebibyte = 1 << 20;

// An id of `bytes` bytes in decomposed form (e and a combining acute accent), which has to be
// composed before it is compared.
Bytes decomposedId(std::size_t bytes) {
    Bytes id;
    id.reserve(bytes);
    while (id.size() + 3 <= bytes) id += "e\xCC\x81";
    return id;
}

// A book whose cover id is `idBytes` long, among `assets` assets of other decomposed ids.
Bytes assetsBook(std::size_t idBytes, std::size_t assets) {
    Bytes book = R"({"metadata": {"title": "Ids", "coverImageAssetId": ")" + decomposedId(idBytes) +
                 R"("}, "assets": [)";
    for (std::size_t index = 0; index < assets; ++index) {
        if (index > 0) book += ", ";
        book +=
            R"({"id": "asset-)" + std::to_string(index) + "e\xCC\x81\", \"filename\": \"a.png\"}";
    }
    return book + "]}";
}

// A combining acute (class 230) and a combining grave below (class 220), which canonical order
// swaps: a run of them costs the square of its length to order, unless it is cut into runs of 30.
constexpr std::string_view reorderedMarks = "\u0301\u0316";

// A book whose cover id is "a" and then `idBytes` of marks to be put in canonical order before it
// is compared.
Bytes markedIdBook(std::size_t idBytes) {
    Bytes id = "a";
    id.reserve(idBytes + 1);
    while (id.size() + reorderedMarks.size() <= idBytes + 1) id += reorderedMarks;
    return R"({"metadata": {"title": "Marks", "coverImageAssetId": ")" + id +
           R"("}, "assets": [{"id": "a\u0301", "filename": "a.png"}]})";
}

// `count` copies of `item`, separated by commas.
Bytes repeated(std::string_view item, std::size_t count) {
    Bytes out;
    out.reserve(count * (item.size() + 1));
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0) out += ',';
        out += item;
    }
    return out;
}

void writeDoublings(const fs::path& into) {
    constexpr int levels = 5;
    for (int level = 0; level < levels; ++level) {
        const std::size_t factor = std::size_t{1} << level;
        const auto write = [&](const std::string& dimension, const Bytes& book) {
            package(into, dimension + "-" + std::to_string(level), book);
        };
        write("id-length", assetsBook(2 * mebibyte * factor, 10'000));
        write("asset-count", assetsBook(mebibyte, 50'000 * factor));
        write("mark-run", markedIdBook(mebibyte * factor));

        Bytes keys = R"({"metadata": {)";
        for (std::size_t index = 0; index < 200'000 * factor; ++index) {
            keys += "\"k" + std::to_string(index) + "\": 0, ";
        }
        write("key-count", keys + R"("title": "Keys", "authorName": "A. Writer"}})");

        // Three levels above the items: the top-level object, metadata and the array.
        const std::size_t depth = 31 * factor;
        write("nesting-depth", R"({"metadata": {"title": "Nest", "nest": [)" +
                                   repeated(Bytes(depth, '[') + Bytes(depth, ']'), 40'000) + "]}}");

        Bytes title(2 * mebibyte * factor, ' ');
        for (std::size_t index = 0; index + 11 <= title.size(); index += 11) {
            title.replace(index, 11, "Lighthouse ");
        }
        write("title-length", R"({"metadata": {"title": ")" + title + R"("}})");

        const Bytes escapes = R"(\u00e9\"\n\ud83c\udf0a\\)";
        Bytes escaped;
        for (std::size_t index = 0; index < 100'000 * factor; ++index) escaped += escapes;
        write("string-escapes", R"({"metadata": {"title": ")" + escaped + R"("}})");
    }
}

void writeWorstCases(const fs::path& into) {
    const auto cover = [&](const std::string& name, const Bytes& image) {
        testing_support::BookPackageBuilder package = soundPackage(coverBook);
        package.coverFile = "assets/cover";
        package.cover = padded(image);
        writeCase(into, "cover-" + name, package);
    };
    cover("png-rgba16-32768x32768", png(32768, 32768, 16, 6, false));
    cover("png-interlaced-rgba8-32768x32768", png(32768, 32768, 8, 6, true));
    cover("png-grey1-1048576x1024", png(1 << 20, 1024, 1, 0, false));
    // Valid covers of up to 2 GiB of pixel data: they give a cover, drawn from one inflate.
    cover("png-rgb8-20000x20000", png(20000, 20000, 8, 2, false));
    cover("png-rgba8-20000x20000", png(20000, 20000, 8, 6, false));
    cover("png-grey16-20000x20000", png(20000, 20000, 16, 0, false));
    cover("png-grey16-32767x32767", png(32767, 32767, 16, 0, false));
    cover("png-interlaced-rgb8-20000x20000", png(20000, 20000, 8, 2, true));
    cover("png-grey1-400000x400000", png(400000, 400000, 1, 0, false));
    cover("png-1x1-after-25-mib-of-compressed-text", pngFullOfText());
    cover("jpeg-32768x32768", testing_support::greyJpeg(32768, 32768));
    cover("jpeg-progressive-32768x32768", testing_support::progressiveGreyJpeg(32768, 32768, 0));
    cover("jpeg-65535x65535", testing_support::greyJpeg(65535, 65535));
    cover("jpeg-progressive-8000x8000-every-scan-that-fits",
          progressiveJpegOfEveryScanThatFits(8000, 8000));
    cover("gif-4096x4096-2000-frames", gif(4096, 4096, 2000));
    cover("gif-65535x65535", gif(65535, 65535, 1));
    cover("gif-1x1-1100000-frames", gif(1, 1, 1100000));
    cover("webp-16384x16384", riff(vp8l(16384, 16384)));
    cover("webp-animated-4096x4096-100000-frames", webpAnimation(4096, 4096, 100000));
    cover("webp-animated-128x128-1000-frames", webpAnimation(128, 128, 1000));
    cover("webp-animated-1x1-590000-frames", webpAnimation(1, 1, 590000));
    cover("bmp-rle8-4096x4096", bmpRle8(4096, 4096, true));
    cover("bmp-rle8-2147483647x2147483647", bmpRle8(0x7FFFFFFF, 0x7FFFFFFF, false));
    cover("tiff-4096x4096", tiff(4096, 4096, true));
    cover("tiff-1x4000000-a-strip-a-row", tiffStripPerRow(4'000'000));
    cover("tiff-4294967295x4294967295", tiff(0xFFFFFFFF, 0xFFFFFFFF, false));
    cover("ico-256x256-65535-entries", ico(65535));

    const Bytes atTheLimit =
        Bytes(510, '[') + Bytes(510, ']');  // inside an object and an array: 512 levels
    const Bytes unclosedHead = R"({"metadata": {}, "assets": )";
    package(into, "book-deep-unclosed",
            unclosedHead + Bytes(model::limits::bookFile - unclosedHead.size(), '['));
    package(into, "book-deep-kept",
            filledBook(R"({"metadata": {"title": "Deep"}, "assets": [)", atTheLimit, ",", "]}"));
    package(into, "book-deep-dropped",
            filledBook(R"({"metadata": {"title": "Deep"}, "chapters": [)", atTheLimit, ",", "]}"));
    package(into, "book-numbers-kept",
            filledBook(R"({"metadata": {"title": "Numbers"}, "assets": [)", "0", ",", "]}"));
    package(into, "book-numbers-only", filledBook("[", "-1.5e300", ",", "]"));
    package(into, "book-title-of-64-mib",
            filledBook(R"({"metadata": {"authorName": "A. Writer", "title": ")", "Lighthouse ", "",
                       "\"}}"));
    // Characters that take no room on a line, then a word that still shows.
    package(into, "book-title-of-64-mib-of-zero-width-spaces",
            filledBook(R"({"metadata": {"authorName": "A. Writer", "title": ")", "\u200B", "",
                       "Lighthouse\"}}"));
    package(into, "book-title-of-64-mib-of-combining-marks",
            filledBook(R"({"metadata": {"authorName": "A. Writer", "title": "L)", "\u0301", "",
                       " Lighthouse\"}}"));
    package(into, "book-cover-id-of-64-mib-of-reordered-marks",
            filledBook(R"({"metadata": {"title": "Marks", "coverImageAssetId": "a)", reorderedMarks,
                       "", R"("}, "assets": [{"id": "a", "filename": "a.png"}]})"));
    package(into, "book-one-long-number", filledBook(R"({"metadata": {"n": 1)", "0", "", "}}"));

    writeCase(into, "manifest-fifo", soundPackage(coverBook).fifo("manifest.json"));
    const fs::path device = package(into, "cover-device", coverBook);
    fs::create_directory(device / "assets");
    if (::mknod((device / "assets/cover").c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
        std::cerr << "make-worst-cases: no device cover (" << std::generic_category().message(errno)
                  << ")\n";
        fs::remove_all(device);
    }
    writeCase(into, "styles-directory", soundPackage(coverBook).directory("styles.css"));
    package(into, "book-cover-id-of-1-mib-among-10000-assets", assetsBook(mebibyte, 10'000));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1) {
        writeWorstCases(args[0]);
    } else if (args.size() == 2 && args[0] == "--doublings") {
        writeDoublings(args[1]);
    } else {
        std::cerr << "usage: make-worst-cases [--doublings] DIR\n";
        return 2;
    }
    return 0;
}
