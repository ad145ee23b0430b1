// Decimal numbers as a locale writes them (NSNumberFormatter, number style decimal;
// platform/README.md maps the names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class NumberFormatter {
  public:
    // The user's number locale, as the environment names it (LC_ALL, LC_NUMERIC, LANG).
    static NumberFormatter current();

    // For a POSIX locale name such as "de_DE.UTF-8". C, POSIX, an empty name and anything that is
    // not a locale name write plain digits without grouping.
    explicit NumberFormatter(std::string_view posixLocale);

    // The integer with the locale's digits, minus sign and digit grouping.
    std::string decimal(std::int64_t number) const;

  private:
    std::optional<std::string> icuLocale_;  // none for plain digits
};

}  // namespace platform
