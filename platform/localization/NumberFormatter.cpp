#include "platform/localization/NumberFormatter.h"

#include "platform/localization/PosixLocale.h"
#include "platform/unicode/IcuText.h"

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
    return formatDecimal(icuLocale_, number);
}

}  // namespace platform
