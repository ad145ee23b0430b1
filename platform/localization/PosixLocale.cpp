/*
 * Reads the locale variables from the environment and parses locale names by hand. A name loses
 * its modifier after '@' and then its codeset after '.'. What remains must be C, POSIX, or a
 * lower-case language code with an optional '_' and territory. messageLanguages and numericLocale
 * choose among the variables with LC_ALL first, then the category variable, then LANG.
 */
#include "platform/localization/PosixLocale.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace platform {
namespace {

// Empty text passes, so callers check the length first.
bool allOf(std::string_view text, char first, char last) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return c >= first && c <= last; });
}

bool isLanguageCode(std::string_view text) {
    return (text.size() == 2 || text.size() == 3) && allOf(text, 'a', 'z');
}

bool isTerritoryCode(std::string_view text) {
    return (text.size() == 2 && allOf(text, 'A', 'Z')) ||
           (text.size() == 3 && allOf(text, '0', '9'));
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to empty both read as empty.
    return value != nullptr ? value : "";
}

std::string firstNonEmpty(std::initializer_list<const std::string*> values) {
    for (const std::string* value : values) {
        if (!value->empty()) return *value;
    }
    return {};
}

}  // namespace

std::optional<LocaleName> parseLocaleName(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find('@'));
    name = name.substr(0, name.find('.'));
    // Both spellings become language "C", which isPosix tests.
    if (name == "C" || name == "POSIX") return LocaleName{"C", ""};

    const std::size_t separator = name.find('_');
    const std::string_view language = name.substr(0, separator);
    const std::string_view territory =
        separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
    if (!isLanguageCode(language)) return std::nullopt;
    if (separator != std::string_view::npos && !isTerritoryCode(territory)) return std::nullopt;
    return LocaleName{std::string(language), std::string(territory)};
}

LocaleEnvironment LocaleEnvironment::current() {
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
            variable("LC_NUMERIC"), variable("LANG")};
}

std::vector<std::string> LocaleEnvironment::messageLanguages() const {
    std::vector<std::string> languages;
    std::string_view rest = language;
    // Splits on ':' and drops empty entries, so "pl::en:" gives "pl" and "en". Entries are not
    // parsed here, and invalid ones are skipped later by parseLocaleName.
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (!entry.empty()) languages.emplace_back(entry);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    std::string messages = firstNonEmpty({&lcAll, &lcMessages, &lang});
    // The messages locale goes after LANGUAGE's list even when it repeats an entry, and
    // preferredAmong keeps only the first occurrence.
    if (!messages.empty()) languages.push_back(std::move(messages));
    return languages;
}

std::string LocaleEnvironment::numericLocale() const {
    return firstNonEmpty({&lcAll, &lcNumeric, &lang});
}

}  // namespace platform
