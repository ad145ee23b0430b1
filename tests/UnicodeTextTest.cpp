// Canonical equivalence of texts, what one text compared with many costs, and which code points
// take no room in a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>

#include "platform/base/UnicodeText.h"
#include "platform/unicode/IcuText.h"

namespace {

using platform::canonicallyEqual;
using platform::CanonicalText;

struct Pair {
    const char* a;
    const char* b;
    bool equal;
};

TEST(UnicodeTextTest, ComparesUnderCanonicalEquivalence) {
    const Pair pairs[] = {
        {"cover", "cover", true},
        {"cover", "Cover", false},
        {"caf\u00e9", "cafe\u0301", true},  // composed and decomposed
        {"cafe\u0301", "caf\u00e9", true},
        {"e\u0323\u0302", "e\u0302\u0323", true},  // marks reordered
        {"\u1e69", "s\u0323\u0307", true},
        {"\u212b", "\u00c5", true},  // a singleton decomposition
        {"caf\u00e9", "cafe", false},
        {"", "", true},
        {"", "\u0301", false},
        {"a\xff", "a\xfe", true},  // ill-formed bytes both read as U+FFFD
        {"a\xff", "a\uFFFD", true},
        {"a\xff", "a", false},
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(canonicallyEqual(pair.a, pair.b), pair.equal) << pair.a << " / " << pair.b;
        CanonicalText text(pair.a);
        EXPECT_EQ(text.equals(pair.b), pair.equal) << pair.a << " / " << pair.b;
    }
}

TEST(UnicodeTextTest, NormalisesEachTextAtMostOnceAndComposedTextsNever) {
    const std::string longId(1 << 16, 'x');
    CanonicalText composed(longId + "\u00e9");
    EXPECT_EQ(composed.normalizations(), 0U);
    for (int index = 0; index < 100; ++index)
        EXPECT_FALSE(composed.equals("asset-" + std::to_string(index)));
    EXPECT_TRUE(composed.equals(longId + "\u00e9"));  // bytes alike
    EXPECT_EQ(composed.normalizations(), 0U);

    CanonicalText decomposed(longId + "e\u0301");
    EXPECT_EQ(decomposed.normalizations(), 1U);
    for (int index = 0; index < 100; ++index) {
        EXPECT_FALSE(decomposed.equals("asset-" + std::to_string(index) + "\u0301"));
    }
    EXPECT_EQ(decomposed.normalizations(), 101U);
    EXPECT_TRUE(decomposed.equals(longId + "\u00e9"));
    EXPECT_EQ(decomposed.normalizations(), 101U);
}

TEST(UnicodeTextTest, LatinLettersNeedNoCharacterPropertiesToTakeRoom) {
    // takesNoRoom() answers below U+0300 without ICU: it must answer as ICU does.
    for (char32_t codePoint = 0; codePoint < 0x300; ++codePoint) {
        EXPECT_EQ(platform::takesNoRoom(codePoint), platform::icuTakesNoRoom(codePoint))
            << "U+" << std::hex << static_cast<std::uint32_t>(codePoint);
    }
    EXPECT_TRUE(platform::takesNoRoom(0x0301));   // a combining mark
    EXPECT_TRUE(platform::takesNoRoom(0x200B));   // zero width space
    EXPECT_FALSE(platform::takesNoRoom(0x3164));  // a Hangul filler, shown as a blank
}

}  // namespace
