#include "platform/unicode/IcuText.h"

#include "platform/base/UnicodeText.h"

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

}  // namespace

bool nfcAvailable() { return nfcNormalizer() != nullptr; }

ComposedText composedNfc(std::string_view text) {
    // Ill-formed UTF-8 becomes U+FFFD here, as it always has.
    const auto source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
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
