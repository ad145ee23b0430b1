#include "support/GeneratedImages.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "support/PngPasses.h"

namespace testing_support {
namespace {

void appendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    while (bytes-- > 0) out.push_back(static_cast<char>(value >> (8 * bytes) & 0xff));
}

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void appendChunk(std::string& png, std::string_view type, std::string_view data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()), 4);
    const std::size_t start = png.size();
    png.append(type).append(data);
    appendBigEndian(png, crc32(std::string_view(png).substr(start)), 4);
}

// A zlib stream of one deflate block with the fixed Huffman codes. Runs of a byte become copies
// of the byte before (distance 1), so a run of any length costs 13 bits per 258 bytes.
class RunDeflater {
  public:
    RunDeflater() {
        bits(1, 1);  // the final block
        bits(1, 2);  // compressed with the fixed codes
    }

    void run(std::uint8_t value, std::uint64_t count) {
        if (count == 0) return;
        addToChecksum(value, count);
        if (!started_ || previous_ != value) {
            literal(value);
            --count;
        }
        started_ = true;
        previous_ = value;
        for (; count >= 3; count -= std::min<std::uint64_t>(count, 258)) {
            copyPrevious(static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 258)));
        }
        while (count-- > 0) literal(value);
    }

    std::string finish() {
        huffman(0, 7);  // end of block
        if (bitCount_ > 0) bits(0, 8 - bitCount_);
        std::string stream("\x78\x01", 2);
        stream += out_;
        appendBigEndian(stream, checksumB_ << 16 | checksumA_, 4);
        return stream;
    }

  private:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            byte_ |= (value >> i & 1) << bitCount_;
            if (++bitCount_ == 8) {
                out_.push_back(static_cast<char>(byte_));
                byte_ = 0;
                bitCount_ = 0;
            }
        }
    }
    void huffman(std::uint32_t code, int length) {  // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) bits(code >> i & 1, 1);
    }
    void literal(std::uint8_t value) {
        if (value < 144) {
            huffman(0x30 + value, 8);
        } else {
            huffman(0x190 + value - 144, 9);
        }
    }
    void copyPrevious(std::uint32_t length) {
        static constexpr std::array<std::uint32_t, 29> base{
            3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<int, 29> extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        std::size_t index = base.size() - 1;
        while (base[index] > length) --index;
        const std::uint32_t symbol = 257 + static_cast<std::uint32_t>(index);
        if (symbol < 280) {
            huffman(symbol - 256, 7);
        } else {
            huffman(0xc0 + symbol - 280, 8);
        }
        bits(length - base[index], extra[index]);
        huffman(0, 5);  // distance 1
    }
    void addToChecksum(std::uint64_t value, std::uint64_t count) {  // Adler-32 of the run
        constexpr std::uint64_t modulus = 65521;
        const std::uint64_t a = checksumA_;
        checksumA_ = static_cast<std::uint32_t>((a + value * count) % modulus);
        checksumB_ = static_cast<std::uint32_t>(
            (checksumB_ + count % modulus * a + value * (count * (count + 1) / 2 % modulus)) %
            modulus);
    }

    std::string out_;
    std::uint32_t byte_ = 0;
    int bitCount_ = 0;
    bool started_ = false;
    std::uint8_t previous_ = 0;
    std::uint32_t checksumA_ = 1;
    std::uint32_t checksumB_ = 0;
};

void appendJpegSegment(std::string& jpeg, std::uint8_t marker, std::string_view payload) {
    jpeg.push_back('\xff');
    jpeg.push_back(static_cast<char>(marker));
    appendBigEndian(jpeg, static_cast<std::uint32_t>(payload.size() + 2), 2);
    jpeg.append(payload);
}

// Entropy-coded data of `bits` zero bits, padded with ones to a whole byte.
std::string zeroBits(std::uint64_t bits) {
    std::string data(bits / 8, '\0');
    if (bits % 8 != 0) data.push_back(static_cast<char>(0xff >> (bits % 8)));
    return data;
}

// One AC scan of a progressive JPEG that is nothing but end-of-band runs: the code "0" (EOB14,
// the only one in its table) and 14 bits of run, 32767 blocks at a time. libjpeg still visits
// every block in every such scan.
std::string endOfBandScan(std::uint64_t blocks) {
    std::string data;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t value, int length) {
        for (int index = length - 1; index >= 0; --index) {
            bits = bits << 1 | (value >> index & 1);
            if (++count < 8) continue;
            data.push_back(static_cast<char>(bits));
            if (bits == 0xff) data.push_back('\0');  // stuffed
            bits = 0;
            count = 0;
        }
    };
    for (std::uint64_t done = 0; done < blocks; done += 32767) {
        put(0, 1);
        put(0x3fff, 14);
    }
    if (count > 0) put((1u << (8 - count)) - 1, 8 - count);  // padded with ones
    std::string scan;
    appendJpegSegment(scan, 0xda, std::string("\x01\x01\x00\x01\x3f\x00", 6));
    return scan + data;
}

// Mid grey, every block alike. One symbol per Huffman table, each with the 1-bit code 0: a DC
// difference of 0 and the AC end of block (EOB14 in a progressive file). A block costs two bits,
// in a progressive file's DC scan one.
std::string greyJpegScans(std::uint16_t width, std::uint16_t height, std::uint16_t dotsPerInch,
                          bool progressive, std::size_t endOfBandScans) {
    std::string jpeg("\xff\xd8", 2);
    std::string jfif("JFIF\0\x01\x02", 7);
    jfif.push_back(dotsPerInch != 0 ? 1 : 0);
    appendBigEndian(jfif, dotsPerInch != 0 ? dotsPerInch : 1, 2);
    appendBigEndian(jfif, dotsPerInch != 0 ? dotsPerInch : 1, 2);
    jfif += std::string("\0\0", 2);
    appendJpegSegment(jpeg, 0xe0, jfif);
    appendJpegSegment(jpeg, 0xdb, std::string(1, '\0') + std::string(64, '\1'));  // table 0
    std::string frame("\x08", 1);
    appendBigEndian(frame, height, 2);
    appendBigEndian(frame, width, 2);
    frame += std::string("\x01\x01\x11\x00", 4);  // one component, 1 x 1 sampling, table 0
    appendJpegSegment(jpeg, progressive ? 0xc2 : 0xc0, frame);
    const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0');
    appendJpegSegment(jpeg, 0xc4, std::string(1, '\x00') + oneCode + '\0');  // DC table 0
    appendJpegSegment(jpeg, 0xc4,
                      std::string(1, '\x10') + oneCode + (progressive ? '\xe0' : '\0'));  // AC 0
    // The whole spectrum in one scan, or the DC coefficients alone.
    appendJpegSegment(
        jpeg, 0xda,
        std::string(progressive ? "\x01\x01\x00\x00\x00\x00" : "\x01\x01\x00\x00\x3f\x00", 6));
    const std::uint64_t blocks = std::uint64_t{(width + 7u) / 8u} * ((height + 7u) / 8u);
    jpeg += zeroBits(blocks * (progressive ? 1 : 2));
    const std::string scan = progressive ? endOfBandScan(blocks) : std::string();
    for (std::size_t index = 0; index < endOfBandScans; ++index) jpeg += scan;
    jpeg += std::string("\xff\xd9", 2);
    return jpeg;
}

}  // namespace

std::string quadrantPng(const QuadrantPng& image) {
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    const std::uint32_t channels = image.colourType == 2 ? 3 : image.colourType == 6 ? 4 : 1;
    // Black and white are runs of one byte value in every channel, at 8 or 16 bits.
    const std::uint64_t pixelBytes = std::uint64_t{channels} * image.bitDepth / 8;
    RunDeflater deflater;
    for (const PngPass& pass : pngPasses(image.interlaced)) {
        const auto columns = static_cast<std::uint32_t>(passCount(pass.startX, pass.stepX, width));
        const auto leftColumns =
            static_cast<std::uint32_t>(passCount(pass.startX, pass.stepX, width / 2));
        if (columns == 0) continue;
        for (std::uint32_t y = pass.startY; y < height; y += pass.stepY) {
            const std::uint8_t left = y < height / 2 ? 0 : 255;
            deflater.run(0, 1);  // filter type none
            deflater.run(left, leftColumns * pixelBytes);
            deflater.run(255 - left, (columns - leftColumns) * pixelBytes);
        }
    }

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    header.push_back(static_cast<char>(image.bitDepth));
    header.push_back(static_cast<char>(image.colourType));
    header += std::string("\x00\x00", 2);  // deflate, adaptive filters
    header.push_back(image.interlaced ? 1 : 0);
    appendChunk(png, "IHDR", header);
    if (image.pixelsPerMetre != 0) {
        std::string resolution;
        appendBigEndian(resolution, image.pixelsPerMetre, 4);
        appendBigEndian(resolution, image.pixelsPerMetre, 4);
        resolution.push_back(1);  // per metre
        appendChunk(png, "pHYs", resolution);
    }
    std::string data = deflater.finish();
    if (image.undecodableStream) data.replace(0, 2, std::string(2, '\0'));  // no deflate method
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", "");
    return png;
}

std::string greyJpeg(std::uint16_t width, std::uint16_t height, std::uint16_t dotsPerInch) {
    return greyJpegScans(width, height, dotsPerInch, false, 0);
}

std::string progressiveGreyJpeg(std::uint16_t width, std::uint16_t height,
                                std::size_t endOfBandScans) {
    return greyJpegScans(width, height, 0, true, endOfBandScans);
}

std::string withApp1(std::string_view jpeg, std::string_view data) {
    std::string segment("\xff\xe1", 2);
    appendBigEndian(segment, static_cast<std::uint32_t>(data.size() + 2), 2);
    segment.append(data);
    return std::string(jpeg.substr(0, 2)) + segment + std::string(jpeg.substr(2));
}

std::string withOrientation(std::string_view jpeg, std::uint16_t orientation) {
    // A big-endian TIFF header and one directory entry: tag 0x0112, a SHORT.
    std::string exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    appendBigEndian(exif, orientation, 2);
    exif.append(6, '\0');  // padding, then no next directory
    return withApp1(jpeg, exif);
}

std::string cornerTiff(std::uint16_t orientation) {
    constexpr std::uint32_t width = 64, height = 32;
    constexpr std::uint32_t entries = 10;
    constexpr std::uint32_t bitsOffset = 8 + 2 + entries * 12 + 4;
    constexpr std::uint32_t pixelsOffset = bitsOffset + 6;
    std::string tiff("II\x2a\0\x08\0\0\0", 8);
    appendLittleEndian(tiff, entries, 2);
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value) {
        appendLittleEndian(tiff, tag, 2);
        appendLittleEndian(tiff, type, 2);
        appendLittleEndian(tiff, count, 4);
        appendLittleEndian(tiff, value, 4);
    };
    constexpr std::uint16_t shortType = 3, longType = 4;
    entry(256, shortType, 1, width);
    entry(257, shortType, 1, height);
    entry(258, shortType, 3, bitsOffset);  // 8 bits a sample
    entry(259, shortType, 1, 1);           // no compression
    entry(262, shortType, 1, 2);           // RGB
    entry(273, longType, 1, pixelsOffset);
    entry(274, shortType, 1, orientation);
    entry(277, shortType, 1, 3);
    entry(278, shortType, 1, height);
    entry(279, longType, 1, width * height * 3);
    appendLittleEndian(tiff, 0, 4);
    for (int i = 0; i < 3; ++i) appendLittleEndian(tiff, 8, 2);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            tiff.append(3, x < width / 2 && y < height / 2 ? '\0' : '\xff');
        }
    }
    return tiff;
}

}  // namespace testing_support
