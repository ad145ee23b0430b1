// The strict JSON layer: conformance (JSONTestSuite), what it refuses beyond RFC 8259's grammar,
// reading values, and keeping only part of a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/json/Json.h"
#include "support/CocoaErrorAssertions.h"

namespace {

using platform::ByteBuffer;
using platform::CocoaError;
using platform::json::Value;

// Copies the text byte for byte and sets the size explicitly, so embedded NUL bytes, as in the
// std::string cases below, reach the parser instead of ending the text.
ByteBuffer bufferOf(std::string_view text) {
    ByteBuffer buffer(text.size());
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer.setSize(text.size());
    return buffer;
}

// Both helpers parse a fresh ByteBuffer, so each call sees its own copy of the text. The vector
// lets tests pass keys as a braced list such as {"metadata"}.
Value parse(std::string_view text) { return platform::json::parse(bufferOf(text)); }

Value parseKeeping(std::string_view text, std::vector<std::string_view> keys) {
    return platform::json::parseKeeping(bufferOf(text), keys);
}

// What a parse gave: "parsed", or the error's message, which names the offset.
template <typename Parse>
std::string outcomeOf(Parse parseDocument) {
    // Only std::system_error is caught; any other exception escapes to gtest and fails the test.
    // Because what() carries the offset, two outcomes compare equal only when they fail at the
    // same place with the same message.
    try {
        parseDocument();
        return "parsed";
    } catch (const std::system_error& error) {
        return error.what();
    }
}

// Keeping in place, which overwrites the text, must check and fail exactly as keeping does.
void expectSameOutcomeInPlace(const ByteBuffer& text, std::span<const std::string_view> keys) {
    // parseKeepingInPlace takes its buffer by rvalue and overwrites it, so it gets a separate copy
    // and the original text stays intact for parseKeeping. An empty text skips memcpy altogether.
    ByteBuffer copy(text.size());
    if (!text.empty()) std::memcpy(copy.data(), text.data(), text.size());
    copy.setSize(text.size());
    // Comparing outcome strings, not just success, means that when the in-place variant refuses,
    // it must report the same message and offset as the copying one.
    EXPECT_EQ(outcomeOf([&] { platform::json::parseKeepingInPlace(std::move(copy), keys); }),
              outcomeOf([&] { platform::json::parseKeeping(text, keys); }));
}

// Keys come in document order with duplicates kept, so a test can see both "a" members, or see
// that a duplicate was dropped.
std::vector<std::string> keysOf(const Value& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.members()) keys.emplace_back(key);
    return keys;
}

// A test name made of what gtest allows, distinct for distinct descriptions ("1.0e+", "1.0e-").
std::string testName(std::string_view description) {
    // Letters, digits and underscores are kept, and spaces and dots become underscores. Any other
    // byte becomes 'x' plus two uppercase hex digits, so "1.0e+" gives "1_0ex2B" and "1.0e-" gives
    // "1_0ex2D".
    std::string name;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            name += c;
        } else if (c == ' ' || c == '.') {
            name += '_';
        } else {
            constexpr std::string_view hex = "0123456789ABCDEF";
            // The cast keeps bytes above 0x7F from going negative. The high nibble picks the first
            // digit and the low nibble the second.
            const auto byte = static_cast<unsigned char>(c);
            name += {'x', hex[byte >> 4], hex[byte & 15]};
        }
    }
    return name;
}

// --- JSONTestSuite: y_ must parse, n_ must fail, i_ may do either, never crash ---

const std::filesystem::path suiteDirectory =
    std::filesystem::path(KESTRIN_TEST_DATA) / "json-test-suite" / "test_parsing";

// Valid JSON texts that this layer refuses on purpose: their top-level value is a scalar.
constexpr std::array<std::string_view, 8> scalarDocuments{
    "y_string_space.json",          "y_structure_lonely_false.json",
    "y_structure_lonely_int.json",  "y_structure_lonely_negative_real.json",
    "y_structure_lonely_null.json", "y_structure_lonely_string.json",
    "y_structure_lonely_true.json", "y_structure_string_empty.json",
};

// directory_iterator yields entries in no set order, so the names are sorted to keep test order
// and test names stable. Every entry is listed unfiltered, and a missing directory throws while
// tests are being registered.
std::vector<std::string> suiteFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(suiteDirectory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether parsing succeeded; a failure must be the JSON error, anything else fails the test.
template <typename Parse>
bool parses(Parse parseDocument) {
    // A system_error with any other code is recorded as a failure but still returns false.
    // Exceptions of other types propagate and fail the test.
    try {
        parseDocument();
        return true;
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), make_error_code(CocoaError::propertyListReadCorrupt))
            << error.what();
        return false;
    }
}

class JsonTestSuite : public testing::TestWithParam<std::string> {};

// Each file is accepted or refused as its name says.
TEST_P(JsonTestSuite, AsNamed) {
    const std::string& name = GetParam();
    const ByteBuffer text = platform::readFile(
        platform::FileUrl::fromPath((suiteDirectory / name).string()), 16 * 1024 * 1024);
    const bool parsed = parses([&] { platform::json::parse(text); });
    // Matched by exact file name. This only matters for y_ files, since the n_ branch expects
    // failure regardless.
    const bool refusedOnPurpose =
        std::find(scalarDocuments.begin(), scalarDocuments.end(), name) != scalarDocuments.end();
    // A y_ file must parse unless it is listed in scalarDocuments, in which case it must fail. i_
    // files have no expected result, but parses() still fails the test on a wrong error type or
    // code.
    if (name.starts_with("y_")) {
        EXPECT_NE(parsed, refusedOnPurpose);
    } else if (name.starts_with("n_")) {
        EXPECT_FALSE(parsed);
    }

    // Keeping part of a document checks the rest exactly as strictly.
    constexpr std::array<std::string_view, 1> someKey{"a"};
    // Keeping one key must succeed or fail exactly when the full parse does. The in-place variant
    // must also match keeping's message.
    EXPECT_EQ(parses([&] { platform::json::parseKeeping(text, someKey); }), parsed);
    expectSameOutcomeInPlace(text, someKey);
}

// Drops the last five characters, the ".json" suffix, so "y_string_space.json" becomes the test
// name "y_string_space".
INSTANTIATE_TEST_SUITE_P(Files, JsonTestSuite, testing::ValuesIn(suiteFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return testName(
                                 std::string_view(info.param).substr(0, info.param.size() - 5));
                         });

// --- What the layer refuses beyond the grammar, and what it still accepts ---

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// text is a std::string so NUL cases can state their length: "{}\0garbage" is 2 + 1 + 7 = 10
// bytes, and "[\"a\0b\"]" is 7.
struct RefusedCase {
    const char* what;
    std::string text;
};

class JsonRefusal : public testing::TestWithParam<RefusedCase> {};

// Every case must fail with propertyListReadCorrupt. Keeping a key in place must fail with the
// same message as copying keeping.
TEST_P(JsonRefusal, ThrowsTheJsonError) {
    EXPECT_COCOA_ERROR(parse(GetParam().text), CocoaError::propertyListReadCorrupt);
    constexpr std::array<std::string_view, 1> someKey{"a"};
    expectSameOutcomeInPlace(bufferOf(GetParam().text), someKey);
}

// The depth cases pair with the 512-level document accepted further down: 513 is the first refused
// depth. At 100,000 levels, closed or never closed, the text must still fail with this same error.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRefusal,
    testing::Values(RefusedCase{"empty input", ""}, RefusedCase{"bare number", "1"},
                    RefusedCase{"bare string", "\"text\""}, RefusedCase{"bare null", "null"},
                    RefusedCase{"trailing garbage", "{} x"}, RefusedCase{"second document", "{}{}"},
                    RefusedCase{"NUL after the document", std::string("{}\0garbage", 10)},
                    RefusedCase{"NUL alone after the document", std::string("[]\0", 3)},
                    RefusedCase{"NUL inside a string", std::string("[\"a\0b\"]", 7)},
                    RefusedCase{"lone low surrogate", R"(["\udc00"])"},
                    RefusedCase{"lone high surrogate", R"(["\ud800"])"},
                    RefusedCase{"high surrogate before a letter", R"(["\ud800\u0041"])"},
                    RefusedCase{"lone surrogate in a key", R"({"\udfff": 1})"},
                    RefusedCase{"invalid UTF-8 in a key", "{\"\xff\": 1}"},
                    RefusedCase{"overlong UTF-8", "[\"\xc0\xaf\"]"},
                    RefusedCase{"UTF-8 encoded surrogate", "[\"\xed\xa0\x80\"]"},
                    RefusedCase{"byte order mark", "\xef\xbb\xbf{}"},
                    RefusedCase{"number beyond double", "[1e400]"},
                    RefusedCase{"513 nested arrays", nested(513)},
                    RefusedCase{"100,000 nested arrays", nested(100'000)},
                    RefusedCase{"100,000 unclosed arrays", std::string(100'000, '[')}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return testName(info.param.what); });

// In "[1, 2,]" the ']' after the trailing comma is at index 6, counting '[' as 0, so the message
// must name that offset.
TEST(Json, ErrorNamesTheParsersMessageAndOffset) {
    try {
        parse("[1, 2,]");
        FAIL() << "a trailing comma parsed";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("at offset 6"), std::string::npos) << error.what();
    }
}

// 2^30 is 1,073,741,824 bytes. The bytes are never written, so the test checks only that such a
// document gets the JSON error, not where.
TEST(Json, RefusesADocumentOfAGibibyte) {
    ByteBuffer text(std::size_t{1} << 30);  // never touched, so it costs no memory
    text.setSize(std::size_t{1} << 30);
    EXPECT_COCOA_ERROR(platform::json::parse(text), CocoaError::propertyListReadCorrupt);
}

// 512 levels is the deepest accepted depth. A 30-digit integer still parses as a number, unlike
// 1e400 above, but integer() gives nothing because it exceeds int64.
TEST(Json, AcceptsDeepNestingUpToItsLimitAndHugeIntegersAsNumbers) {
    EXPECT_TRUE(parse(nested(512)).isArray());
    const Value object = parse(R"({"big": 123456789012345678901234567890, "pages": 12})");
    EXPECT_EQ(object.member("big")->integer(), std::nullopt);
    EXPECT_EQ(object.member("pages")->integer(), 12);
}

// --- Reading values ---

struct IntegerCase {
    const char* json;
    std::optional<std::int64_t> expected;
};

class JsonInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(JsonInteger, AcceptsIntegralNumbersInRangeOnly) {
    // The value is wrapped in an array because a bare scalar is refused at the top level.
    const Value array = parse(std::string("[").append(GetParam().json).append("]"));
    EXPECT_EQ((*array.elements().begin()).integer(), GetParam().expected) << GetParam().json;
}

// These are named constants because -9223372036854775808 is not one literal: it negates
// 9223372036854775808, which exceeds int64.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Fraction or exponent notation counts when the value is integral ("1.0" gives 1, "-2.5e1" gives
// -25). "1.5" gives nothing, and so does "9.3e18", which is above int64's maximum of about
// 9.22e18. The node cases straddle 2^60 = 1152921504606846976 on both signs.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonInteger,
    testing::Values(IntegerCase{"1", 1}, IntegerCase{"-1", -1}, IntegerCase{"0", 0},
                    IntegerCase{"1.0", 1}, IntegerCase{"1e2", 100}, IntegerCase{"-2.5e1", -25},
                    IntegerCase{"1.5", std::nullopt}, IntegerCase{"9223372036854775807", int64Max},
                    IntegerCase{"-9223372036854775808", int64Min},
                    IntegerCase{"9223372036854775808", std::nullopt},
                    IntegerCase{"-9223372036854775809", std::nullopt},
                    IntegerCase{"18446744073709551616", std::nullopt},
                    IntegerCase{"9.3e18", std::nullopt},
                    // Where integers stop fitting in a node beside its kind.
                    IntegerCase{"1152921504606846975", 1152921504606846975},
                    IntegerCase{"1152921504606846976", 1152921504606846976},
                    IntegerCase{"-1152921504606846976", -1152921504606846976},
                    IntegerCase{"-1152921504606846977", -1152921504606846977},
                    IntegerCase{"2.0e18", 2000000000000000000}, IntegerCase{"true", std::nullopt},
                    IntegerCase{"false", std::nullopt}, IntegerCase{"\"1\"", std::nullopt},
                    IntegerCase{"null", std::nullopt}, IntegerCase{"[1]", std::nullopt}));

// Enough values that the tree's arrays grow from small pages into several huge ones.
TEST(Json, LongArraysKeepEveryValue) {
    // wide is 2^62, past the ±2^60 boundary probed above. Each iteration adds three elements, so
    // the array holds 600,001 with the closing {}.
    constexpr std::int64_t count = 200'000;
    constexpr std::int64_t wide = std::int64_t{1} << 62;
    std::string text = "[";
    for (std::int64_t i = 0; i < count; ++i) {
        // For i = 3 this appends -3, "3", [4611686018427387907] and a comma.
        text += std::to_string(-i) + ", \"" + std::to_string(i) + "\", [" +
                std::to_string(wide + i) + "], ";
    }
    // The final {} follows the last ", ", so the array ends without a trailing comma, which would
    // be refused.
    text += "{}]";
    const Value array = parse(text);

    // Mismatches are counted rather than asserted one by one, so a fault yields one failure line
    // instead of up to 600,000.
    std::int64_t wrong = 0;
    auto element = array.elements().begin();
    for (std::int64_t index = 0; index < count; ++index) {
        // Each true comparison adds 1. A non-integer element gives nullopt, which differs from
        // every number.
        wrong += (*element++).integer() != -index;
        wrong += (*element++).string() != std::to_string(index);
        wrong += (*(*element++).elements().begin()).integer() != wide + index;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE((*element++).isObject());
    // The iterator must reach end() right after the object, so no element was lost or added.
    EXPECT_EQ(element, array.elements().end());
}

TEST(Json, StringsAreDecodedAndOnlyStrings) {
    const Value array =
        parse(R"(["caf\u00e9 \ud83c\udf0a", "tab\there", "nul\u0000inside", 1, null, true])");
    std::vector<std::optional<std::string_view>> strings;
    for (const Value& element : array.elements()) strings.push_back(element.string());
    using namespace std::string_view_literals;
    const std::vector<std::optional<std::string_view>> expected{"caf\xc3\xa9 \xf0\x9f\x8c\x8a"sv,
                                                                "tab\there"sv,
                                                                "nul\0inside"sv,
                                                                std::nullopt,
                                                                std::nullopt,
                                                                std::nullopt};
    EXPECT_EQ(strings, expected);
}

// members() yields both "a" entries in order, while member() returns the first. Keys match
// case-sensitively, and "x", nested inside "b", is not found.
TEST(Json, MembersInDocumentOrderAndTheFirstOfDuplicateKeys) {
    const Value object = parse(R"({"b": {"x": [1, 2]}, "a": 1, "a": 2, "c": [], "A": 3})");
    EXPECT_EQ(keysOf(object), (std::vector<std::string>{"b", "a", "a", "c", "A"}));
    EXPECT_EQ(object.member("a")->integer(), 1);
    EXPECT_EQ(object.member("A")->integer(), 3);
    EXPECT_FALSE(object.member("d"));
    EXPECT_FALSE(object.member("x"));  // only direct members
    EXPECT_TRUE(object.member("c")->isArray());
    EXPECT_TRUE(object.member("b")->isObject());
}

// Nested arrays and objects count as one element each, however deep, so the third element is 5.
TEST(Json, ElementsInOrderSkippingOverNestedValues) {
    const Value array = parse(R"([{"a": [1, [2]]}, [3, {"b": 4}], 5, [], {}])");
    std::vector<std::string> kinds;
    for (const Value& element : array.elements()) {
        kinds.push_back(element.isObject() ? "object" : element.isArray() ? "array" : "other");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"object", "array", "other", "array", "object"}));
    const Value third = *std::next(array.elements().begin(), 2);
    EXPECT_EQ(third.integer(), 5);
}

// elements() on a non-array and members() on a non-object are empty ranges, and member() on a
// string finds nothing.
TEST(Json, RangesOfOtherKindsAreEmpty) {
    const Value object = parse(R"({"n": 1, "s": "x", "a": [1]})");
    for (const auto& [key, value] : object.members()) {
        if (!value.isArray()) {
            EXPECT_EQ(value.elements().begin(), value.elements().end()) << key;
        }
        EXPECT_EQ(value.members().begin(), value.members().end()) << key;
    }
    EXPECT_EQ(object.elements().begin(), object.elements().end());
    EXPECT_FALSE(object.member("s")->member("s"));
}

TEST(Json, ValuesKeepTheirDocumentAlive) {
    // title is copied out of a chain of temporaries, so it must hold the document itself once
    // parse()'s result is gone.
    const Value title =
        *parse(R"({"metadata": {"title": "Kept"}})").member("metadata")->member("title");
    // The range outlives the value that parse() returned, and keeps the document for the loop.
    std::vector<std::string> texts;
    // Under range-for lifetime rules before C++23, only the range object from elements() lives
    // through the loop; the Value from parse() is destroyed first.
    for (const Value& element : parse(R"(["one", "two"])").elements()) {
        texts.emplace_back(*element.string());
    }
    EXPECT_EQ(title.string(), "Kept");
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
}

// --- Keeping part of a document ---

TEST(JsonKeeping, KeepsOnlyTheNamedTopLevelMembers) {
    // Only the top-level "metadata" and "assets" are kept, each with its whole subtree, so
    // metadata's own "assets" stays while "chapters" and "other" go. Of the two top-level
    // "assets", only the first, the array, remains.
    const Value book = parseKeeping(
        R"({"chapters": [{"metadata": 1}], "metadata": {"title": "T", "assets": 2},
            "other": {"assets": 3}, "assets": [{"id": "a"}], "assets": "second"})",
        {"metadata", "assets"});
    ASSERT_TRUE(book.isObject());
    EXPECT_EQ(keysOf(book), (std::vector<std::string>{"metadata", "assets"}));
    EXPECT_EQ(book.member("metadata")->member("title")->string(), "T");
    EXPECT_EQ(book.member("metadata")->member("assets")->integer(), 2);
    EXPECT_EQ((*book.member("assets")->elements().begin()).member("id")->string(), "a");
}

TEST(JsonKeeping, InPlaceKeepsTheSameDecodedText) {
    const std::string text =
        R"({"metadata": {"title": "The \"Long\" Archive\n", "author": "\u00c1sa \ud83c\udf0a",
            "plain": "no escapes", "\u006bey": "\\"}, "chapters": ["x\ty", "\u2019"]})";
    constexpr std::array<std::string_view, 1> metadata{"metadata"};
    const Value copied = platform::json::parseKeeping(bufferOf(text), metadata);
    // The buffer is a temporary handed over by value, yet kept's strings are read after this
    // statement.
    const Value inPlace = platform::json::parseKeepingInPlace(bufferOf(text), metadata);
    const Value kept = *inPlace.member("metadata");
    EXPECT_EQ(keysOf(kept), keysOf(*copied.member("metadata")));
    for (const auto& [key, value] : copied.member("metadata")->members()) {
        EXPECT_EQ(kept.member(key)->string(), value.string()) << key;
    }
    EXPECT_EQ(kept.member("title")->string(), "The \"Long\" Archive\n");
    EXPECT_EQ(kept.member("key")->string(), "\\");
}

// Dropped members are still checked in full: a lone surrogate, a trailing comma, a bad literal and
// invalid UTF-8 each fail. The third case puts the bad part before the kept member.
TEST(JsonKeeping, ChecksWhatItDrops) {
    for (const char* text :
         {R"({"metadata": {}, "chapters": ["\udc00"]})", R"({"metadata": {}, "chapters": [1,]})",
          R"({"chapters": {"a": tru}, "metadata": {}})",
          "{\"metadata\": {}, \"chapters\": \"\xc3\"}"}) {
        EXPECT_COCOA_ERROR(parseKeeping(text, {"metadata"}), CocoaError::propertyListReadCorrupt);
    }
    // The depth limit applies inside dropped values too.
    EXPECT_COCOA_ERROR(
        parseKeeping("{\"metadata\": {}, \"chapters\": " + nested(513) + "}", {"metadata"}),
        CocoaError::propertyListReadCorrupt);
    // A top-level string is refused even when its text names a kept key.
    EXPECT_COCOA_ERROR(parseKeeping("\"metadata\"", {"metadata"}),
                       CocoaError::propertyListReadCorrupt);
}

// Keys select only members of a top-level object, so a top-level array keeps none of its elements,
// not even objects holding "metadata".
TEST(JsonKeeping, TopLevelArrayKeepsNoElements) {
    const Value array = parseKeeping(R"([{"metadata": {}}, 1])", {"metadata"});
    EXPECT_TRUE(array.isArray());
    EXPECT_EQ(array.elements().begin(), array.elements().end());
}

}  // namespace
