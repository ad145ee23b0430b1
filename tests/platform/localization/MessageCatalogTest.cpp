/*
 * Tests MessageCatalog on catalogs built by compiledCatalog: lookups in both byte orders, and
 * rejection of a valid catalog with one 32-bit word overwritten. It also checks rejection of
 * truncated data, and that read() gives an empty catalog for files it cannot use. parse takes a
 * byte span and returns an optional that is empty on malformed input; find returns the translation
 * or nullopt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "platform/localization/MessageCatalog.h"
#include "support/CompiledCatalog.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using platform::MessageCatalog;
using testing_support::compiledCatalog;

// The span views the string's bytes without copying, so the string must outlive it.
std::span<const std::byte> asBytes(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Overwrites four bytes at offset with value; the string must already hold at least offset + 4
// bytes.
void putWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);  // little-endian on these machines
}

// The empty key holds the header, and "untranslated" has an empty translation, which find treats
// as absent. The plural key "page\0pages" is 4 + 1 + 5 = 10 bytes, and its forms "Seite\0Seiten"
// are 5 + 1 + 6 = 12.
const testing_support::CatalogEntries germanEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"No print layout yet", "Noch kein Drucklayout"},
    {"pages.one", "%@ Seite"},
    {"untranslated", ""},
    {std::string("page\0pages", 10), std::string("Seite\0Seiten", 12)},
};

TEST(MessageCatalog, ReadsEntriesInEitherByteOrder) {
    // The same entries compiled in each byte order must give identical lookups.
    for (const std::endian order : {std::endian::little, std::endian::big}) {
        const auto catalog = MessageCatalog::parse(asBytes(compiledCatalog(germanEntries, order)));
        ASSERT_TRUE(catalog.has_value());
        EXPECT_EQ(catalog->find("No print layout yet"), "Noch kein Drucklayout");
        EXPECT_EQ(catalog->find("pages.one"), "%@ Seite");
        EXPECT_EQ(catalog->find("page"), "Seite") << "a plural entry gives its first form";
        EXPECT_EQ(catalog->find("pages.other"), std::nullopt);
        EXPECT_EQ(catalog->find("untranslated"), std::nullopt);
        EXPECT_EQ(catalog->find(""), std::nullopt) << "the header is no translation";
    }
}

std::string validCatalog() {
    return compiledCatalog({{"pages.one", "%@ Seite"}, {"pages.other", "%@ Seiten"}});
}

// A valid catalog with the 32-bit word at `offset` set to `value`.
struct MalformedCase {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
};

std::ostream& operator<<(std::ostream& out, const MalformedCase& c) { return out << c.name; }

class MalformedTest : public testing::TestWithParam<MalformedCase> {};

// Each case starts from a valid catalog, so the failure comes from the one changed word.
TEST_P(MalformedTest, IsRejected) {
    std::string bytes = validCatalog();
    putWord(bytes, GetParam().offset, GetParam().value);
    EXPECT_FALSE(MessageCatalog::parse(asBytes(bytes)).has_value());
}

INSTANTIATE_TEST_SUITE_P(MessageCatalog, MalformedTest,
                         testing::Values(MalformedCase{"WrongMagic", 0, 0x12345678},
                                         MalformedCase{"LaterMajorRevision", 4, 0x00020000},
                                         MalformedCase{"CountPastTheEnd", 8, 0xffffffff},
                                         MalformedCase{"OriginalsTablePastTheEnd", 12, 0xfffffff0},
                                         MalformedCase{
                                             "TranslationsTablePastTheEnd", 16,
                                             static_cast<std::uint32_t>(validCatalog().size() - 8)},
                                         MalformedCase{"StringLengthPastTheEnd", 28, 0xffffffff},
                                         MalformedCase{"StringOffsetPastTheEnd", 32, 0xfffffffc}),
                         testing_support::rowName<MalformedCase>);

TEST(MessageCatalog, RejectsEveryTruncation) {
    const std::string valid = validCatalog();
    // Every truncation that cuts into a string is caught, never read past.
    for (std::size_t size = 0; size + 1 < valid.size(); ++size) {
        EXPECT_FALSE(MessageCatalog::parse(asBytes(valid.substr(0, size))).has_value()) << size;
    }
}

TEST(MessageCatalog, UnreadableFilesGiveAnEmptyCatalog) {
    const testing_support::TemporaryDirectory directory;
    const auto garbage = directory.write("garbage.mo", "not a catalog at all, just text");
    // A non-catalog file, a missing file and a directory each give a catalog in which lookups find
    // nothing, without throwing.
    for (const auto& path : {garbage, directory.path() / "missing.mo", directory.path()}) {
        const MessageCatalog catalog =
            MessageCatalog::read(platform::FileUrl::fromPath(path.string()));
        EXPECT_EQ(catalog.find("pages.one"), std::nullopt) << path;
    }
}

}  // namespace
