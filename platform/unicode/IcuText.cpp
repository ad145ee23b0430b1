#include "platform/unicode/IcuText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

// Null only when ICU lacks its data.
const icu::Normalizer2* nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

std::u16string toU16(const icu::UnicodeString& text) {
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

struct NonStarters {
    int leading = 0;
    int trailing = 0;
    bool only = false;  // the whole decomposition
};

// The non-starters (combining class other than 0) that begin and end the code point's
// compatibility decomposition, as Unicode's stream-safe format counts them.
NonStarters nonStartersOf(const icu::Normalizer2& decomposing, UChar32 codePoint) {
    if (codePoint < 0x80) return {};
    icu::UnicodeString decomposition;
    if (!decomposing.getDecomposition(codePoint, decomposition)) {
        const int alone = decomposing.getCombiningClass(codePoint) == 0 ? 0 : 1;
        return {alone, alone, alone == 1};
    }
    NonStarters counts;
    int32_t length = 0;
    for (int32_t i = 0; i < decomposition.length(); i = decomposition.moveIndex32(i, 1)) {
        if (decomposing.getCombiningClass(decomposition.char32At(i)) == 0) {
            counts.trailing = 0;
        } else {
            if (counts.leading == length) ++counts.leading;
            ++counts.trailing;
        }
        ++length;
    }
    counts.only = counts.leading == length;
    return counts;
}

// The text in Unicode's stream-safe format (UAX #15): a combining grapheme joiner (U+034F, a
// starter) before the 31st non-starter in a row. Putting a run of marks in canonical order costs
// the square of its length, and a text of nothing but marks would otherwise make that its own
// length squared. Texts with no more than 30 non-starters in a row are unchanged.
icu::UnicodeString streamSafe(const icu::UnicodeString& text) {
    constexpr int mostNonStarters = 30;
    constexpr char16_t graphemeJoiner = 0x034F;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposing = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString safe;
    int32_t copied = 0;
    int run = 0;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const NonStarters counts = nonStartersOf(*decomposing, text.char32At(i));
        if (run + counts.leading > mostNonStarters) {
            safe.append(text, copied, i - copied).append(graphemeJoiner);
            copied = i;
            run = 0;
        }
        run = counts.only ? run + counts.leading : counts.trailing;
    }
    if (copied == 0) return text;
    return safe.append(text, copied, text.length() - copied);
}

}  // namespace

bool nfcAvailable() { return nfcNormalizer() != nullptr; }

ComposedText composedNfc(std::string_view text) {
    // Ill-formed UTF-8 becomes U+FFFD here.
    const icu::UnicodeString source = streamSafe(icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
    const icu::Normalizer2* normalizer = nfcNormalizer();
    if (normalizer == nullptr) return {toU16(source)};
    UErrorCode status = U_ZERO_ERROR;
    // Most texts are composed already: the quick check proves it in one pass without copying.
    const int32_t composedPrefix = normalizer->spanQuickCheckYes(source, status);
    if (U_FAILURE(status) || composedPrefix == source.length()) return {toU16(source)};
    icu::UnicodeString normalized(source, 0, composedPrefix);
    normalizer->normalizeSecondAndAppend(normalized, source.tempSubStringBetween(composedPrefix),
                                         status);
    return {toU16(U_SUCCESS(status) ? normalized : source), true};
}

bool icuTakesNoRoom(char32_t codePoint) {
    const auto character = static_cast<UChar32>(codePoint);
    const auto type = static_cast<UCharCategory>(u_charType(character));
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) return true;
    const bool hangulFiller =
        codePoint == 0x115F || codePoint == 0x1160 || codePoint == 0x3164 || codePoint == 0xFFA0;
    return !hangulFiller && u_hasBinaryProperty(character, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

std::string formatDecimal(const std::string& icuLocale, std::int64_t number) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(icu::Locale(icuLocale.c_str()))
            .formatInt(number, status)
            .toString(status);
    if (U_FAILURE(status)) return std::to_string(number);
    std::string utf8;
    return text.toUTF8String(utf8);
}

}  // namespace platform
