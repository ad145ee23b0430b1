#include "platform/localization/MessageCatalog.h"

#include <cstdint>
#include <system_error>

#include "platform/base/FileSystem.h"

namespace platform {
namespace {

// A string table is a few kilobytes; anything far larger is not one of ours.
constexpr std::int64_t maximumCatalogSize = 1 << 20;

constexpr std::uint32_t magic = 0x950412de;
constexpr std::uint32_t swappedMagic = 0xde120495;
constexpr std::uint64_t headerSize = 28;
constexpr std::uint64_t descriptorSize = 8;  // length and offset of one string

class Reader {
  public:
    Reader(std::span<const std::byte> bytes, bool bigEndian)
        : bytes_(bytes), bigEndian_(bigEndian) {}

    std::uint32_t word(std::uint64_t offset) const {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint32_t>(bytes_[offset + (bigEndian_ ? i : 3 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    // The string that the descriptor at `descriptor` names, up to its first NUL: a plural entry
    // holds its forms separated by NULs, and only the first one is a key or a text here.
    std::optional<std::string_view> string(std::uint64_t descriptor) const {
        const std::uint64_t length = word(descriptor);
        const std::uint64_t offset = word(descriptor + 4);
        if (offset > bytes_.size() || length > bytes_.size() - offset) return std::nullopt;
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + offset), length);
        return text.substr(0, text.find('\0'));
    }

    bool holdsTable(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= (bytes_.size() - offset) / descriptorSize;
    }

  private:
    std::span<const std::byte> bytes_;
    bool bigEndian_;
};

}  // namespace

std::optional<MessageCatalog> MessageCatalog::parse(std::span<const std::byte> bytes) {
    if (bytes.size() < headerSize) return std::nullopt;
    const Reader probe(bytes, false);
    const std::uint32_t littleEndianMagic = probe.word(0);
    if (littleEndianMagic != magic && littleEndianMagic != swappedMagic) return std::nullopt;
    const Reader reader(bytes, littleEndianMagic == swappedMagic);

    // Major revisions 0 and 1 share this layout; a later one would not.
    if ((reader.word(4) >> 16) > 1) return std::nullopt;
    const std::uint64_t count = reader.word(8);
    const std::uint64_t originals = reader.word(12);
    const std::uint64_t translations = reader.word(16);
    if (!reader.holdsTable(originals, count) || !reader.holdsTable(translations, count)) {
        return std::nullopt;
    }

    MessageCatalog catalog;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto original = reader.string(originals + i * descriptorSize);
        const auto translation = reader.string(translations + i * descriptorSize);
        if (!original || !translation) return std::nullopt;
        // The empty original is the catalog's header; an empty translation means untranslated.
        if (original->empty() || translation->empty()) continue;
        catalog.translations_.emplace(*original, *translation);
    }
    return catalog;
}

MessageCatalog MessageCatalog::read(const FileUrl& url) {
    try {
        const LocatedFile file(url);
        const std::optional<std::int64_t> size = file.size();
        if (!size || *size > maximumCatalogSize) return {};
        const ByteBuffer contents = file.read(*size);
        return parse(contents.bytes()).value_or(MessageCatalog());
    } catch (const std::system_error&) {
        return {};
    }
}

std::optional<std::string_view> MessageCatalog::find(std::string_view original) const {
    const auto entry = translations_.find(original);
    if (entry == translations_.end()) return std::nullopt;
    return entry->second;
}

}  // namespace platform
