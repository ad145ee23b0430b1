#include "platform/localization/NumberFormatter.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "platform/localization/PosixLocale.h"

namespace platform {
namespace {

// ICU has no C locale of its own: an unknown name falls back to the process default, so the plain
// digits of POSIX are asked for by name.
constexpr std::string_view posixIcuLocale = "en_US_POSIX";

std::string icuLocaleFor(std::string_view posixLocale) {
    const std::optional<LocaleName> locale = parseLocaleName(posixLocale);
    if (!locale || locale->isPosix()) return std::string(posixIcuLocale);
    return locale->territory.empty() ? locale->language
                                     : locale->language + "_" + locale->territory;
}

}  // namespace

NumberFormatter NumberFormatter::current() {
    return NumberFormatter(LocaleEnvironment::current().numericLocale());
}

NumberFormatter::NumberFormatter(std::string_view posixLocale)
    : icuLocale_(icuLocaleFor(posixLocale)) {}

std::string NumberFormatter::decimal(std::int64_t number) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(icu::Locale(icuLocale_.c_str()))
            .formatInt(number, status)
            .toString(status);
    if (U_FAILURE(status)) return std::to_string(number);
    std::string utf8;
    return text.toUTF8String(utf8);
}

}  // namespace platform
