// The user's locale as POSIX names it: the environment variables that choose it and the names
// ("pl_PL.UTF-8", "de_DE@euro", "C") that they hold. Nothing here asks the C library, so nothing
// depends on which locales the system has generated.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A locale name with its codeset and modifier dropped.
struct LocaleName {
    std::string language;   // "pl"; "C" for the POSIX locale, whichever way it was written
    std::string territory;  // "PL", or empty

    bool isPosix() const noexcept { return language == "C"; }
};

// Nothing when the text is not a locale name: the language must be two or three lower-case letters
// (or C / POSIX), the territory two upper-case letters or three digits.
std::optional<LocaleName> parseLocaleName(std::string_view name);

// The variables that choose the user's locale; an unset variable is empty.
struct LocaleEnvironment {
    std::string language;    // LANGUAGE
    std::string lcAll;       // LC_ALL
    std::string lcMessages;  // LC_MESSAGES
    std::string lcNumeric;   // LC_NUMERIC
    std::string lang;        // LANG

    static LocaleEnvironment current();

    // The languages the user reads, most wanted first: LANGUAGE's colon-separated list, then the
    // locale of messages (LC_ALL, else LC_MESSAGES, else LANG). Empty entries are left out.
    std::vector<std::string> messageLanguages() const;
    // The locale that numbers are written in (LC_ALL, else LC_NUMERIC, else LANG); empty for none.
    std::string numericLocale() const;
};

}  // namespace platform
