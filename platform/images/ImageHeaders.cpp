#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/images/ImageDecoders.h"

namespace platform {
namespace {

std::string_view text(std::span<const std::byte> bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint32_t bigEndian(std::string_view bytes) noexcept {
    std::uint32_t value = 0;
    for (const char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

std::uint32_t littleEndian(std::string_view bytes) noexcept {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

bool isWebp(std::string_view bytes) noexcept {
    return bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP";
}

struct DeclaredSize {
    std::int64_t width;
    std::int64_t height;
};

// The canvas or image size that a WebP chunk declares; nothing for other chunks or short ones.
std::optional<DeclaredSize> declaredSize(std::string_view tag, std::string_view payload) noexcept {
    if (tag == "VP8X" && payload.size() >= 10) {
        return DeclaredSize{littleEndian(payload.substr(4, 3)) + 1,
                            littleEndian(payload.substr(7, 3)) + 1};
    }
    if (tag == "VP8L" && payload.size() >= 5 && payload[0] == '\x2f') {
        const std::uint32_t bits = littleEndian(payload.substr(1, 4));
        return DeclaredSize{(bits & 0x3fff) + 1, (bits >> 14 & 0x3fff) + 1};
    }
    if (tag == "VP8 " && payload.size() >= 10) {
        return DeclaredSize{littleEndian(payload.substr(6, 2)) & 0x3fff,
                            littleEndian(payload.substr(8, 2)) & 0x3fff};
    }
    return std::nullopt;
}

// gdk-pixbuf's BMP loader sets aside as many bytes as the info header's size, the palette's size
// and the pixels' offset declare, up to 4 GiB, before it checks them. Only the header sizes it
// reads, palettes that fit the depth and pixels that start within the file get that far.
bool hasReadableBmpHeaders(std::string_view bytes) noexcept {
    constexpr std::array<std::uint32_t, 7> readSizes{12, 40, 52, 56, 64, 108, 124};
    if (bytes.size() < 18) return false;
    const std::uint32_t infoSize = littleEndian(bytes.substr(14, 4));
    if (std::find(readSizes.begin(), readSizes.end(), infoSize) == readSizes.end() ||
        bytes.size() < 14 + infoSize || littleEndian(bytes.substr(10, 4)) > bytes.size()) {
        return false;
    }
    if (infoSize == 12) return true;  // its palette size follows from the depth
    const std::uint32_t depth = littleEndian(bytes.substr(28, 2));
    return depth > 8 || littleEndian(bytes.substr(46, 4)) <= (1u << depth);
}

struct Signature {
    std::string_view prefix;
    ImageFormat format;
};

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
    if (match->format == ImageFormat::bmp && !hasReadableBmpHeaders(start)) return std::nullopt;
    return match->format;
}

WebpLayout webpLayout(std::span<const std::byte> bytes) noexcept {
    const std::string_view file = text(bytes);
    WebpLayout layout;
    if (!isWebp(file)) return layout;
    // Chunks follow the 12-byte file header: a tag, a little-endian size, the payload padded
    // to an even length.
    for (std::size_t offset = 12; file.size() - offset >= 8;) {
        const std::uint64_t size = littleEndian(file.substr(offset + 4, 4));
        const std::string_view tag = file.substr(offset, 4);
        if (tag == "ANMF") ++layout.frames;
        if (tag == "VP8L" || tag == "ALPH") layout.fullSizePlane = true;
        const std::optional<DeclaredSize> declared =
            declaredSize(tag, file.substr(offset + 8, size));
        if (declared && layout.width == 0) {
            layout.width = declared->width;
            layout.height = declared->height;
        }
        offset += 8;
        if (size + (size & 1) >= file.size() - offset) break;
        offset += size + (size & 1);
    }
    return layout;
}

JpegLayout jpegLayout(std::span<const std::byte> bytes) noexcept {
    const std::string_view file = text(bytes);
    JpegLayout layout;
    struct Component {
        std::int64_t horizontal;
        std::int64_t vertical;
    };
    std::vector<Component> components;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool progressive = false;
    // Markers as libjpeg finds them: bytes up to an 0xFF are skipped, as are fill bytes.
    for (std::size_t offset = 2; offset < file.size();) {
        while (offset < file.size() && file[offset] != '\xff') ++offset;
        while (offset < file.size() && file[offset] == '\xff') ++offset;
        if (offset + 3 > file.size()) return layout;
        const auto marker = static_cast<unsigned char>(file[offset]);
        if (marker == 0xD9) return layout;  // the end of the image, before any scan
        ++offset;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        const std::size_t length = bigEndian(file.substr(offset, 2));
        const std::string_view segment = file.substr(offset + 2, length < 2 ? 0 : length - 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && components.empty() && segment.size() >= 6) {
            height = bigEndian(segment.substr(1, 2));
            width = bigEndian(segment.substr(3, 2));
            progressive = (marker & 0x03) == 0x02;  // SOF2, SOF6, SOF10, SOF14
            const std::size_t count = static_cast<unsigned char>(segment[5]);
            for (std::size_t index = 0; index < count && 6 + 3 * index + 2 < segment.size();
                 ++index) {
                const auto sampling = static_cast<unsigned char>(segment[6 + 3 * index + 1]);
                components.push_back({sampling >> 4, sampling & 0x0F});
            }
        }
        if (marker == 0xDA) {
            if (components.empty() || segment.empty()) return layout;
            const bool everyComponentInTheFirstScan =
                static_cast<unsigned char>(segment[0]) >= components.size();
            if (!progressive && everyComponentInTheFirstScan) return layout;
            // Entropy-coded data escapes 0xFF, so no other scan's marker hides in it.
            for (std::size_t at = offset; at != std::string_view::npos;
                 at = file.find("\xff\xda", at + 1)) {
                ++layout.scans;
            }
            break;
        }
        offset += length;
    }
    std::int64_t mostHorizontal = 1, mostVertical = 1;
    for (const Component& c : components) {
        if (c.horizontal == 0 || c.vertical == 0) return layout;
        mostHorizontal = std::max(mostHorizontal, c.horizontal);
        mostVertical = std::max(mostVertical, c.vertical);
    }
    // Each component's blocks, rounded up to whole units of its sampling, as libjpeg holds them.
    const auto blocks = [](std::int64_t pixels, std::int64_t factor, std::int64_t most) {
        const std::int64_t samples = (pixels * factor + most - 1) / most;
        return ((samples + 7) / 8 + factor - 1) / factor * factor;
    };
    for (const Component& c : components) {
        layout.coefficientBufferBytes += blocks(width, c.horizontal, mostHorizontal) *
                                         blocks(height, c.vertical, mostVertical) * 128;
    }
    return layout;
}

std::int64_t gifFrames(std::span<const std::byte> bytes) noexcept {
    const std::string_view file = text(bytes);
    // A colour table follows a header or an image descriptor whose flags give it.
    const auto colourTable = [](unsigned char flags) -> std::size_t {
        return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 0x07) + 1) : 0;
    };
    std::size_t offset = 13;
    if (file.size() < offset) return 0;
    offset += colourTable(static_cast<unsigned char>(file[10]));
    // Data comes in sub-blocks, each after its length, up to an empty one.
    const auto skipSubBlocks = [&] {
        while (offset < file.size()) {
            const auto length = static_cast<unsigned char>(file[offset++]);
            if (length == 0) return true;
            offset += length;
        }
        return false;
    };
    std::int64_t frames = 0;
    while (offset < file.size()) {
        const auto introducer = static_cast<unsigned char>(file[offset++]);
        if (introducer == 0x21) {  // an extension: its label, then its data
            ++offset;
        } else if (introducer == 0x2C && offset + 9 <= file.size()) {  // an image
            offset += 9 + colourTable(static_cast<unsigned char>(file[offset + 8])) + 1;
            ++frames;
        } else {
            break;  // the trailer, or what no loader reads on from
        }
        if (!skipSubBlocks()) break;
    }
    return frames;
}

}  // namespace platform
