/*
 * Checks what the child wrote before the parent takes it. SealedFile seals the file and bounds it
 * by the limit's bytes, then isFormat checks it against the format asked for, and any mismatch is
 * refused through refuseChildOutput. For a PNG that check covers the whole chunk layout; for a PDF
 * or SVG it covers only the start. pngLimit and vectorLimit work out those byte limits from the
 * largest output the writers can make.
 */
#include "platform/hosting/CheckedImage.h"

#include <string>
#include <string_view>

#include "platform/images/Bitmap.h"

namespace platform {
namespace {

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::uint64_t pngChunkOverhead = 12;  // length, type and CRC
// IHDR's data is always 13 bytes, so the whole header chunk is 25 bytes.
constexpr std::uint64_t pngHeaderChunk = pngChunkOverhead + 13;
// PNG caps a chunk's length field at 2^31 - 1, so a larger length makes the file invalid.
constexpr std::uint32_t largestPngChunk = 0x7fffffff;
constexpr const char* imageMade = "the image made";

// Worked example: 100 bytes give 100 + 13 + 2 + 11 = 126.
std::uint64_t deflatedAtMost(std::uint64_t bytes) {
    return bytes + (bytes + 7) / 8 + (bytes + 63) / 64 + 5 + 6;
}

const char* nameOf(ImageFormat format) {
    switch (format) {
        case ImageFormat::png:
            return "a PNG";
        case ImageFormat::pdf:
            return "a PDF";
        case ImageFormat::svg:
            return "an SVG";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// Reads four bytes at `at` as an unsigned big-endian number; callers check beforehand that the
// bytes exist.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The signature, IHDR first and within the limit, whole chunks up to IEND and nothing after it.
bool isPng(std::string_view bytes, const ImageLimit& limit) {
    if (!bytes.starts_with(pngSignature)) return false;
    std::size_t at = pngSignature.size();
    // Needs the signature plus the 25 header bytes; the first chunk's length field must be 13 and
    // its type IHDR.
    if (bytes.size() < at + pngHeaderChunk || bigEndian32(bytes, at) != 13 ||
        bytes.substr(at + 4, 4) != "IHDR") {
        return false;
    }
    const std::uint32_t width = bigEndian32(bytes, at + 8);
    const std::uint32_t height = bigEndian32(bytes, at + 12);
    // A zero side is invalid. The comparison is unsigned, so a side at 2^31 or above is larger
    // than any limit instead of turning negative.
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(limit.width) ||
        height > static_cast<std::uint32_t>(limit.height)) {
        return false;
    }
    at += pngHeaderChunk;
    // The loop runs while a chunk's length, type and CRC still fit. The subtraction cannot wrap,
    // because `at` never moves past the end.
    while (bytes.size() - at >= pngChunkOverhead) {
        const std::uint32_t length = bigEndian32(bytes, at);
        // Checked before `at` moves, so the chunk's data and CRC lie within the bytes.
        if (length > largestPngChunk || bytes.size() - at - pngChunkOverhead < length) return false;
        const std::string_view type = bytes.substr(at + 4, 4);
        at += pngChunkOverhead + length;
        // IEND must be empty and end the file exactly, so any trailing byte refuses it.
        if (type == "IEND") return length == 0 && at == bytes.size();
        // A second IHDR refuses the file.
        if (type == "IHDR") return false;
    }
    // Running out of bytes without reaching IEND refuses the file.
    return false;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmedStart(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    return text;
}

// An optional XML declaration, and then the <svg> element.
bool isSvg(std::string_view bytes) {
    std::string_view rest = bytes;
    if (rest.starts_with("<?xml")) {
        const std::size_t end = rest.find("?>");
        if (end == std::string_view::npos) return false;
        // Skips past the declaration; without one, the root must be the first thing after
        // whitespace.
        rest = rest.substr(end + 2);
    }
    rest = trimmedStart(rest);
    constexpr std::string_view root = "<svg";
    // The name must be followed by whitespace or '>', so "<svgx" and a bare "<svg" at the end are
    // refused.
    return rest.starts_with(root) && rest.size() > root.size() &&
           (isSpace(rest[root.size()]) || rest[root.size()] == '>');
}

bool isFormat(std::string_view bytes, const ImageLimit& limit) {
    switch (limit.format) {
        case ImageFormat::png:
            return isPng(bytes, limit);
        case ImageFormat::pdf:
            // A PDF is checked only by its header.
            return bytes.starts_with("%PDF-");
        case ImageFormat::svg:
            return isSvg(bytes);
    }
    return false;
}

}  // namespace

ImageLimit pngLimit(int width, int height) {
    // Each row is a filter byte plus four bytes a pixel, computed in 64 bits so large sides cannot
    // overflow int. Worked example for 1x1: rows 5, deflated 18, one chunk, total 8 + 25 + 18 + 12
    // + 12 = 75 bytes, where the final 12 are IEND.
    const std::uint64_t rows = std::uint64_t(height) * (1 + 4 * std::uint64_t(width));
    const std::uint64_t deflated = deflatedAtMost(rows);
    const std::uint64_t chunks = (deflated + pngChunkBytes - 1) / pngChunkBytes;
    const std::uint64_t bytes = pngSignature.size() + pngHeaderChunk + deflated +
                                chunks * pngChunkOverhead + pngChunkOverhead;
    return {ImageFormat::png, bytes, width, height};
}

ImageLimit vectorLimit(ImageFormat format) {
    const std::uint64_t cover = pngLimit(maxRasterSide, maxRasterSide).bytes;
    // Base64 turns every 3 bytes into 4, rounding up; for example, 75 bytes give 100.
    const std::uint64_t inBase64 = (cover + 2) / 3 * 4;
    return {format, inBase64 + vectorAllowance};
}

CheckedImage::CheckedImage(int image, const ImageLimit& limit)
    : file_(image, limit.bytes, imageMade) {
    if (!isFormat(file_.text(), limit)) {
        refuseChildOutput(imageMade, std::string("is not ") + nameOf(limit.format));
    }
}

}  // namespace platform
