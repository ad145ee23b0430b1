// The JSON layer on any bytes: it either throws its parse error or yields a tree whose texts are
// valid UTF-8, and the parse that keeps only some top-level members accepts exactly the same
// documents and keeps the same values, in place too, where it fails with the same messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/base/ByteBuffer.h"
#include "platform/base/CocoaError.h"
#include "platform/json/Json.h"

namespace {

using platform::json::Value;

void check(bool condition) {
    if (!condition) std::abort();
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<unsigned char>(text[index]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || index + length > text.size()) return false;
        std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t next = 1; next < length; ++next) {
            const auto continuation = static_cast<unsigned char>(text[index + next]);
            if ((continuation & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (continuation & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        index += length;
    }
    return true;
}

void checkTexts(const Value& value) {
    if (const auto text = value.string()) check(isValidUtf8(*text));
    for (const Value& element : value.elements()) checkTexts(element);
    for (const auto& [key, member] : value.members()) {
        check(isValidUtf8(key));
        checkTexts(member);
    }
}

// What the layer lets a reader see of two values is the same.
bool sameValue(const Value& a, const Value& b) {
    if (a.isObject() != b.isObject() || a.isArray() != b.isArray() || a.string() != b.string() ||
        a.integer() != b.integer()) {
        return false;
    }
    auto elementsA = a.elements();
    auto elementsB = b.elements();
    auto elementB = elementsB.begin();
    for (const Value& elementA : elementsA) {
        if (elementB == elementsB.end() || !sameValue(elementA, *elementB)) return false;
        ++elementB;
    }
    if (elementB != elementsB.end()) return false;
    auto membersA = a.members();
    auto membersB = b.members();
    auto memberB = membersB.begin();
    for (const auto& [keyA, valueA] : membersA) {
        if (memberB == membersB.end() || keyA != (*memberB).first ||
            !sameValue(valueA, (*memberB).second)) {
            return false;
        }
        ++memberB;
    }
    return memberB == membersB.end();
}

enum class Parse { whole, keeping, keepingInPlace };

// The parsed value, or nothing with the error's message in `failure`.
std::optional<Value> parsed(const platform::ByteBuffer& text, Parse how, std::string& failure) {
    static constexpr std::string_view keys[] = {"metadata", "assets"};
    try {
        switch (how) {
            case Parse::whole:
                return platform::json::parse(text);
            case Parse::keeping:
                return platform::json::parseKeeping(text, keys);
            case Parse::keepingInPlace: {
                platform::ByteBuffer copy(text.size());
                if (!text.empty()) std::memcpy(copy.data(), text.data(), text.size());
                copy.setSize(text.size());
                return platform::json::parseKeepingInPlace(std::move(copy), keys);
            }
        }
    } catch (const std::system_error& error) {
        check(error.code() == make_error_code(platform::CocoaError::propertyListReadCorrupt));
        failure = error.what();
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The layer parses in place and relies on the padding behind a buffer's contents.
    platform::ByteBuffer text(size);
    if (size > 0) std::memcpy(text.data(), data, size);
    text.setSize(size);

    std::string wholeFailure, keptFailure, inPlaceFailure;
    const std::optional<Value> whole = parsed(text, Parse::whole, wholeFailure);
    const std::optional<Value> kept = parsed(text, Parse::keeping, keptFailure);
    const std::optional<Value> keptInPlace = parsed(text, Parse::keepingInPlace, inPlaceFailure);
    check(whole.has_value() == kept.has_value());
    // In place, the same checks fail with the same message and offset.
    check(kept.has_value() == keptInPlace.has_value() && keptFailure == inPlaceFailure);
    if (!whole) return 0;
    check(whole->isObject() || whole->isArray());
    check(whole->isObject() == kept->isObject() && whole->isArray() == kept->isArray());
    checkTexts(*whole);
    if (whole->isObject()) {
        for (const std::string_view key : {"metadata", "assets"}) {
            const std::optional<Value> a = whole->member(key);
            const std::optional<Value> b = kept->member(key);
            const std::optional<Value> c = keptInPlace->member(key);
            check(a.has_value() == b.has_value() && (!a || sameValue(*a, *b)));
            check(a.has_value() == c.has_value() && (!a || sameValue(*a, *c)));
        }
    }
    return 0;
}
