/*
 * Lays out a .mo catalog as four consecutive parts: a seven-word header, the table of originals,
 * the table of translations, and the NUL-terminated strings both tables point into. The hash-table
 * size and offset words are zero. Originals keep the caller's order, whereas msgfmt writes them
 * sorted.
 */
#include "support/CompiledCatalog.h"

#include <cstdint>

namespace testing_support {
namespace {

// Emits the four bytes of value in the given order; 0x950412de little-endian comes out as de 12 04
// 95.
void appendWord(std::string& out, std::uint32_t value, std::endian order) {
    for (int i = 0; i < 4; ++i) {
        const int shift = order == std::endian::little ? 8 * i : 8 * (3 - i);
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

}  // namespace

std::string compiledCatalog(const CatalogEntries& entries, std::endian order) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    // Each table entry is two words (length, offset), so with 2 entries the translations start at
    // 28 + 16 = 44 and the strings at 60.
    const std::uint32_t translations = originals + 8 * count;
    const std::uint32_t stringsAt = translations + 8 * count;

    std::string header;
    for (std::uint32_t word : {0x950412deu, 0u, count, originals, translations, 0u, stringsAt}) {
        appendWord(header, word, order);
    }
    std::string originalTable;
    std::string translationTable;
    std::string strings;
    const auto addString = [&](std::string& table, const std::string& text) {
        appendWord(table, static_cast<std::uint32_t>(text.size()), order);
        // Offsets are absolute file positions, and the length excludes the NUL appended after each
        // string.
        appendWord(table, stringsAt + static_cast<std::uint32_t>(strings.size()), order);
        strings += text;
        strings += '\0';
    };
    for (const auto& [original, translation] : entries) addString(originalTable, original);
    for (const auto& [original, translation] : entries) addString(translationTable, translation);
    return header + originalTable + translationTable + strings;
}

}  // namespace testing_support
