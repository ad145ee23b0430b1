/*
 * Tests locale-name parsing and environment resolution. parseLocaleName drops any .codeset and
 * @modifier, splits the rest into language and territory, maps POSIX to C and refuses the
 * malformed names below. LocaleEnvironment holds five variables in the order LANGUAGE, LC_ALL,
 * LC_MESSAGES, LC_NUMERIC, LANG. messageLanguages lists LANGUAGE's entries and then the messages
 * locale, and numericLocale picks the locale used for numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/localization/PosixLocale.h"
#include "support/TestRows.h"

namespace {

using platform::LocaleEnvironment;
using platform::parseLocaleName;

// A nullopt expected means the name must be refused; otherwise the pair gives language and
// territory, with "" for no territory.
struct LocaleNameCase {
    const char* name;
    const char* locale;
    std::optional<std::pair<std::string, std::string>> expected;  // language, territory
};

std::ostream& operator<<(std::ostream& out, const LocaleNameCase& c) { return out << c.name; }

class LocaleNameTest : public testing::TestWithParam<LocaleNameCase> {};

TEST_P(LocaleNameTest, ParsesLocaleNames) {
    const LocaleNameCase& c = GetParam();
    const auto parsed = parseLocaleName(c.locale);
    // A wrong accept or reject stops the test before the fields are compared.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (!parsed) return;
    EXPECT_EQ(parsed->language, c.expected->first);
    EXPECT_EQ(parsed->territory, c.expected->second);
}

// The language must be lower case (PL is refused), and the territory upper case or digits (419
// parses), joined by an underscore (pl-PL is refused). The six-letter "polish" is refused though
// the three-letter "fil" parses, and C takes no territory.
INSTANTIATE_TEST_SUITE_P(
    PosixLocale, LocaleNameTest,
    testing::Values(LocaleNameCase{"Codeset", "pl_PL.UTF-8", {{"pl", "PL"}}},
                    LocaleNameCase{"Modifier", "de_DE@euro", {{"de", "DE"}}},
                    LocaleNameCase{"CodesetAndModifier", "sr_RS.UTF-8@latin", {{"sr", "RS"}}},
                    LocaleNameCase{"NumericTerritory", "es_419", {{"es", "419"}}},
                    LocaleNameCase{"ThreeLetterLanguage", "fil", {{"fil", ""}}},
                    LocaleNameCase{"LanguageAlone", "cs", {{"cs", ""}}},
                    LocaleNameCase{"CLocale", "C", {{"C", ""}}},
                    LocaleNameCase{"PosixLocale", "POSIX", {{"C", ""}}},
                    LocaleNameCase{"CWithCodeset", "C.UTF-8", {{"C", ""}}},
                    LocaleNameCase{"Empty", "", std::nullopt},
                    LocaleNameCase{"UpperCaseLanguage", "PL", std::nullopt},
                    LocaleNameCase{"Hyphen", "pl-PL", std::nullopt},
                    LocaleNameCase{"LowerCaseTerritory", "pl_pl", std::nullopt},
                    LocaleNameCase{"EmptyTerritory", "pl_", std::nullopt},
                    LocaleNameCase{"EmptyLanguage", "_PL", std::nullopt},
                    LocaleNameCase{"LanguageName", "polish", std::nullopt},
                    LocaleNameCase{"CWithTerritory", "C_US", std::nullopt}),
    testing_support::rowName<LocaleNameCase>);

struct MessagesCase {
    const char* name;
    LocaleEnvironment environment;  // LANGUAGE, LC_ALL, LC_MESSAGES, LC_NUMERIC, LANG
    std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const MessagesCase& c) { return out << c.name; }

class MessagesTest : public testing::TestWithParam<MessagesCase> {};

TEST_P(MessagesTest, FollowLanguageThenTheMessagesLocale) {
    EXPECT_EQ(GetParam().environment.messageLanguages(), GetParam().expected);
}

// LANGUAGE is split on colons with empty entries dropped. Then the first set variable of LC_ALL,
// LC_MESSAGES and LANG is appended as written. LC_NUMERIC never counts, and nothing set gives an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    PosixLocale, MessagesTest,
    testing::Values(
        MessagesCase{"LanguageListThenLang",
                     {"pl:de", "", "", "", "cs_CZ.UTF-8"},
                     {"pl", "de", "cs_CZ.UTF-8"}},
        MessagesCase{"EmptyLanguageEntries", {":pl::de:", "", "", "", ""}, {"pl", "de"}},
        MessagesCase{"AllOverridesMessages", {"", "fr_FR", "de_DE", "", "cs_CZ"}, {"fr_FR"}},
        MessagesCase{"MessagesOverNumeric", {"", "", "de_DE", "fr_FR", "cs_CZ"}, {"de_DE"}},
        MessagesCase{"LangNotNumeric", {"", "", "", "fr_FR", "C"}, {"C"}},
        MessagesCase{"NothingSet", {"", "", "", "", ""}, {}}),
    testing_support::rowName<MessagesCase>);

// The first set variable of LC_ALL, LC_NUMERIC and LANG wins. LANGUAGE and LC_MESSAGES are
// ignored, so with only those set the result is empty.
TEST(PosixLocale, NumericLocaleIgnoresLanguageAndMessages) {
    EXPECT_EQ((LocaleEnvironment{"pl", "", "cs_CZ", "de_DE", "fr_FR"}.numericLocale()), "de_DE");
    EXPECT_EQ((LocaleEnvironment{"pl", "", "cs_CZ", "", "fr_FR"}.numericLocale()), "fr_FR");
    EXPECT_EQ((LocaleEnvironment{"", "en_US", "", "de_DE", "fr_FR"}.numericLocale()), "en_US");
    EXPECT_EQ((LocaleEnvironment{"pl", "", "cs_CZ", "", ""}.numericLocale()), "");
}

}  // namespace
