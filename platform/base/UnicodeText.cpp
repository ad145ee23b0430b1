#include "platform/base/UnicodeText.h"

#include <algorithm>

#include "platform/unicode/IcuText.h"

namespace platform {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

CanonicalText::CanonicalText(std::string_view text)
    : text_(text), ascii_(isAscii(text)), composed_(composed(text)) {}

std::u16string CanonicalText::composed(std::string_view text) {
    // ASCII text is composed already: it needs no normalizer.
    if (isAscii(text)) return std::u16string(text.begin(), text.end());
    ComposedText result = composedNfc(text);
    if (result.normalized) ++normalizations_;
    return std::move(result.text);
}

bool CanonicalText::equals(std::string_view other) {
    if (other == text_) return true;
    // Different ASCII texts differ in every normalization form.
    if (ascii_ && isAscii(other)) return false;
    if (!nfcAvailable()) return false;
    return composed(other) == composed_;
}

bool canonicallyEqual(std::string_view a, std::string_view b) { return CanonicalText(a).equals(b); }

bool takesNoRoom(char32_t codePoint) {
    // Below U+0300, where the combining marks begin, only the soft hyphen is ignorable: text in
    // the Latin letters is laid out without ICU.
    constexpr char32_t firstCombiningMark = 0x300;
    constexpr char32_t softHyphen = 0xAD;
    if (codePoint < firstCombiningMark) return codePoint == softHyphen;
    return icuTakesNoRoom(codePoint);
}

}  // namespace platform
