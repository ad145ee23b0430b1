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

// `base` and then `pairs` times U+0301 (combining class 230) and U+0316 (class 220): alternating,
// or in canonical order (every U+0316 first).
std::string marked(const char* base, int pairs, bool ordered) {
    std::string text(base);
    for (int i = 0; i < pairs; ++i) text += ordered ? "\u0316" : "\u0301\u0316";
    for (int i = 0; ordered && i < pairs; ++i) text += "\u0301";
    return text;
}

// Marks are put in order within each 30 non-starters in a row, not across: a text of marks alone
// then costs its length, not its length squared, to compare.
TEST(UnicodeTextTest, OrdersMarksOnlyWithinEachThirtyInARow) {
    struct Row {
        const char* name;
        std::string a;
        std::string b;
        bool equal;
    };
    const Row rows[] = {
        {"30 marks reordered", marked("a", 15, false), marked("a", 15, true), true},
        {"32 marks reordered", marked("a", 16, false), marked("a", 16, true), false},
        // The first mark composed into the letter: the joiners fall at the same marks.
        {"40 marks after a composed letter", marked("\u00e1\u0316", 20, false),
         marked("a", 20, false) + "\u0301\u0316", true},
        {"10,000 marks after a composed letter", marked("\u00e1\u0316", 5000, false),
         marked("a", 5000, false) + "\u0301\u0316", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(canonicallyEqual(row.a, row.b), row.equal) << row.name;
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
