// gdk-pixbuf's JPEG loader reads the orientation in its own way: the TIFF header anywhere in the
// first 16 bytes after "Exif", the tags of the first directory only, a SHORT or a SLONG value, the
// last tag read winning. A general Exif library would not read every file as it does, so this
// small reader follows the loader's reading step by step, bounded by the segment, and answers
// "upright" only where that reading is plainly the same.
#include "platform/images/ExifOrientation.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t leastReadExif = 32;  // the loader reads no shorter Exif data
constexpr std::size_t tiffHeaderSearch = 16;
constexpr std::size_t entryBytes = 12;
constexpr unsigned orientationTag = 0x112;
constexpr unsigned shortType = 3;
constexpr unsigned signedLongType = 9;

class TiffBytes {
  public:
    TiffBytes(std::span<const std::byte> bytes, bool bigEndian) noexcept
        : bytes_(bytes), bigEndian_(bigEndian) {}

    // The caller has checked that the bytes lie within the segment.
    std::uint32_t read(std::size_t offset, std::size_t size) const noexcept {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t at = bigEndian_ ? offset + i : offset + size - 1 - i;
            value = value << 8 | std::to_integer<std::uint32_t>(bytes_[at]);
        }
        return value;
    }

  private:
    std::span<const std::byte> bytes_;
    bool bigEndian_;
};

bool startsWith(std::span<const std::byte> bytes, std::size_t offset, const char* text,
                std::size_t size) noexcept {
    return offset + size <= bytes.size() && std::memcmp(bytes.data() + offset, text, size) == 0;
}

}  // namespace

bool exifLeavesUpright(std::span<const std::byte> segment) noexcept {
    if (!startsWith(segment, 0, "Exif", 4)) return true;  // the loader reads no other data
    // The loader reads nothing from shorter data, yet such data is too odd to go by.
    if (segment.size() < leastReadExif) return false;
    std::size_t header = 0;
    while (header < tiffHeaderSearch && !startsWith(segment, header, "II\x2a\0", 4) &&
           !startsWith(segment, header, "MM\0\x2a", 4)) {
        ++header;
    }
    if (header == tiffHeaderSearch) return false;
    const TiffBytes tiff(segment, segment[header] == std::byte{'M'});
    // Computed without the loader's 32-bit wrap: an offset that would wrap fails here.
    const std::size_t directory = header + tiff.read(header + 4, 4);
    if (directory + 2 > segment.size()) return false;
    const std::size_t tags = tiff.read(directory, 2);
    const std::size_t entries = directory + 2;
    if (entries + tags * entryBytes > segment.size()) return false;
    for (std::size_t entry = entries; entry < entries + tags * entryBytes; entry += entryBytes) {
        if (tiff.read(entry, 2) != orientationTag) continue;
        const std::uint32_t type = tiff.read(entry + 2, 2);
        const std::uint32_t count = tiff.read(entry + 4, 4);
        const bool one = count == 1 && ((type == shortType && tiff.read(entry + 8, 2) == 1) ||
                                        (type == signedLongType && tiff.read(entry + 8, 4) == 1));
        if (!one) return false;
    }
    return true;
}

}  // namespace platform
