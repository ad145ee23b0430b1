#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/localization/PosixLocale.h"

namespace {

using platform::LocaleEnvironment;
using platform::parseLocaleName;

TEST(PosixLocale, ParsesLocaleNames) {
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, std::string>> expected;  // language, territory
    };
    const Case cases[] = {
        {"pl_PL.UTF-8", {{"pl", "PL"}}},
        {"de_DE@euro", {{"de", "DE"}}},
        {"sr_RS.UTF-8@latin", {{"sr", "RS"}}},
        {"es_419", {{"es", "419"}}},
        {"fil", {{"fil", ""}}},
        {"cs", {{"cs", ""}}},
        {"C", {{"C", ""}}},
        {"POSIX", {{"C", ""}}},
        {"C.UTF-8", {{"C", ""}}},
        {"", std::nullopt},
        {"PL", std::nullopt},
        {"pl-PL", std::nullopt},
        {"pl_pl", std::nullopt},
        {"pl_", std::nullopt},
        {"_PL", std::nullopt},
        {"polish", std::nullopt},
        {"C_US", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLocaleName(c.name);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.name;
        if (!parsed) continue;
        EXPECT_EQ(parsed->language, c.expected->first) << c.name;
        EXPECT_EQ(parsed->territory, c.expected->second) << c.name;
    }
}

TEST(PosixLocale, MessageLanguagesFollowLanguageThenTheMessagesLocale) {
    struct Case {
        LocaleEnvironment environment;  // LANGUAGE, LC_ALL, LC_MESSAGES, LC_NUMERIC, LANG
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"pl:de", "", "", "", "cs_CZ.UTF-8"}, {"pl", "de", "cs_CZ.UTF-8"}},
        {{":pl::de:", "", "", "", ""}, {"pl", "de"}},
        {{"", "fr_FR", "de_DE", "", "cs_CZ"}, {"fr_FR"}},
        {{"", "", "de_DE", "fr_FR", "cs_CZ"}, {"de_DE"}},
        {{"", "", "", "fr_FR", "C"}, {"C"}},
        {{"", "", "", "", ""}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.environment.messageLanguages(), c.expected) << c.environment.language;
    }
}

TEST(PosixLocale, NumericLocaleIgnoresLanguageAndMessages) {
    EXPECT_EQ((LocaleEnvironment{"pl", "", "cs_CZ", "de_DE", "fr_FR"}.numericLocale()), "de_DE");
    EXPECT_EQ((LocaleEnvironment{"pl", "", "cs_CZ", "", "fr_FR"}.numericLocale()), "fr_FR");
    EXPECT_EQ((LocaleEnvironment{"", "en_US", "", "de_DE", "fr_FR"}.numericLocale()), "en_US");
    EXPECT_EQ((LocaleEnvironment{"pl", "", "cs_CZ", "", ""}.numericLocale()), "");
}

}  // namespace
