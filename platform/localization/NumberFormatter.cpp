#include "platform/localization/NumberFormatter.h"

#include "platform/localization/PosixLocale.h"
#include "platform/unicode/IcuText.h"

namespace platform {
namespace {

// The ICU locale that writes numbers as `posixLocale` does; nothing for the plain digits of C and
// POSIX, which need no ICU (a request that writes only those does not load it).
std::optional<std::string> icuLocaleFor(std::string_view posixLocale) {
    const std::optional<LocaleName> locale = parseLocaleName(posixLocale);
    if (!locale || locale->isPosix()) return std::nullopt;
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
    // Plain digits are what ICU's en_US_POSIX writes too: ASCII digits, a hyphen-minus, no
    // grouping.
    if (!icuLocale_) return std::to_string(number);
    return formatDecimal(*icuLocale_, number);
}

}  // namespace platform
