/*
 * Names an image's format from its leading bytes, and counts a WebP file's animation frames by
 * walking its chunks. WebP is tested first because its tag sits at offset 8, not at the start.
 * After that, the signature table is searched in order for the first matching prefix.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/internal/ImageDecoders.h"

namespace platform {
namespace {

std::string_view text(std::span<const std::byte> bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint32_t littleEndian32(std::string_view bytes) noexcept {
    std::uint32_t value = 0;
    // Reads the bytes last to first so the first byte ends lowest: bytes 10 00 00 00 (hex) give
    // 16.
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool isWebp(std::string_view bytes) noexcept {
    return bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP";
}

struct Signature {
    std::string_view prefix;
    ImageFormat format;
};

// Explicit lengths keep prefixes with an embedded NUL whole; without them, the literal would end
// at the first NUL.
constexpr std::array signatures{
    Signature{{"\x89PNG\r\n\x1a\n", 8}, ImageFormat::png},
    Signature{"\xff\xd8\xff", ImageFormat::jpeg},
    Signature{"GIF87a", ImageFormat::gif},
    Signature{"GIF89a", ImageFormat::gif},
    Signature{"BM", ImageFormat::bmp},
    Signature{{"II*\0", 4}, ImageFormat::tiff},
    Signature{{"MM\0*", 4}, ImageFormat::tiff},
    Signature{{"\0\0\1\0", 4}, ImageFormat::ico},
    Signature{{"\0\0\2\0", 4}, ImageFormat::ico},  // cursor
};

}  // namespace

std::optional<ImageFormat> sniffImageFormat(std::span<const std::byte> bytes) noexcept {
    const std::string_view start = text(bytes);
    if (isWebp(start)) return ImageFormat::webp;
    const auto match = std::find_if(signatures.begin(), signatures.end(), [&](const Signature& s) {
        return start.starts_with(s.prefix);
    });
    if (match == signatures.end()) return std::nullopt;
    return match->format;
}

std::int64_t webpAnimationFrames(std::span<const std::byte> bytes) noexcept {
    const std::string_view file = text(bytes);
    if (!isWebp(file)) return 0;
    std::int64_t frames = 0;
    // Chunks follow the 12-byte file header: a tag, a little-endian size, the payload padded
    // to an even length.
    for (std::size_t offset = 12; file.size() - offset >= 8;) {
        // The loop condition leaves at least 8 bytes from offset, so the tag and the size are
        // always whole.
        const std::uint64_t size = littleEndian32(file.substr(offset + 4, 4));
        if (file.substr(offset, 4) == "ANMF") ++frames;
        offset += 8;
        // Stops when the padded payload would reach or pass the end: a size of 5 pads to 6. A
        // truncated chunk ends the count, and offset never passes the end, so the subtraction
        // cannot wrap.
        if (size + (size & 1) >= file.size() - offset) break;
        offset += size + (size & 1);
    }
    return frames;
}

}  // namespace platform
