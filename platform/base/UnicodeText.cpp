#include "platform/base/UnicodeText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

icu::UnicodeString nfc(std::string_view text, const icu::Normalizer2& normalizer) {
    UErrorCode status = U_ZERO_ERROR;
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString normalized = normalizer.normalize(source, status);
    return U_SUCCESS(status) ? normalized : source;
}

}  // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr) return false;
    return nfc(a, *normalizer) == nfc(b, *normalizer);
}

}  // namespace platform
