#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "model/PageCategory.h"
#include "platform/localization/Bundle.h"
#include "platform/localization/NumberFormatter.h"
#include "support/CompiledCatalog.h"
#include "support/TemporaryDirectory.h"

namespace {

using model::BookPreview;
using platform::Bundle;
using platform::FileUrl;
using platform::NumberFormatter;
using testing_support::compiledCatalog;

// The string tables built from po/.
const FileUrl shippedCatalogs = FileUrl::fromPath(KESTRIN_BINARY_DIR "/po/catalogs");

BookPreview bookWithPages(std::optional<std::int64_t> pages) {
    return BookPreview("Title", "Author", std::nullopt, pages);
}

std::string labelIn(const Bundle& bundle, std::optional<std::int64_t> pages,
                    const char* numberLocale = "en_US") {
    return bookWithPages(pages).pageLabel(bundle, NumberFormatter(numberLocale));
}

TEST(PageCategory, FollowsEachLanguagesRule) {
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t count;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {1, "en", "one"},
        {2, "en", "other"},
        {0, "en", "other"},
        {-1, "en", "other"},
        {1, "is", "one"},
        {21, "is", "one"},
        {101, "is", "one"},
        {11, "is", "other"},
        {111, "is", "other"},
        {2, "is", "other"},
        {0, "is", "other"},
        {-21, "is", "other"},
        {1, "cs", "one"},
        {2, "cs", "few"},
        {4, "cs", "few"},
        {5, "cs", "other"},
        {22, "cs", "other"},
        {0, "cs", "other"},
        {-3, "cs", "other"},
        {1, "pl", "one"},
        {22, "pl", "few"},
        {102, "pl", "few"},
        {104, "pl", "few"},
        {12, "pl", "other"},
        {14, "pl", "other"},
        {112, "pl", "other"},
        {25, "pl", "other"},
        {21, "pl", "other"},
        {0, "pl", "other"},
        {-2, "pl", "other"},
        {-22, "pl", "other"},
        {2, "pl-PL", "other"},
        {2, "PL", "other"},
        {3, "cs-CZ", "other"},
        {21, "IS", "other"},
        {1, "en-GB", "one"},
        {1, "", "one"},
        {2, "fr", "other"},
        {smallest, "pl", "other"},
        {smallest, "is", "other"},
        {largest, "cs", "other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::pageCategory(c.count, c.language), c.expected)
            << c.count << " " << c.language;
    }
}

// Bundles whose preferred localization is `localization` and whose table either lacks every key
// or marks each key with its own name, so the label shows which key was looked up.
class PageLabelTables : public testing::Test {
  protected:
    Bundle bundle(const testing_support::TemporaryDirectory& resources, const std::string& user,
                  const std::string& localization) const {
        Bundle bundle(FileUrl::fromPath(resources.path().string()), {user});
        EXPECT_EQ(bundle.preferredLocalizations().front(), localization) << user;
        return bundle;
    }

    void writeTables(const testing_support::TemporaryDirectory& resources,
                     const testing_support::CatalogEntries& entries) const {
        for (const char* localization : {"en", "is", "cs", "pl", "pl-PL"}) {
            resources.write(std::string(localization) + ".lproj/Localizable.mo",
                            compiledCatalog(entries));
        }
    }

    testing_support::TemporaryDirectory empty_;
    testing_support::TemporaryDirectory marked_;
};

TEST_F(PageLabelTables, DefaultsFollowTheCountAndKeysTheCategory) {
    writeTables(empty_, {{"unrelated", "text"}});
    writeTables(marked_, {{"No print layout yet", "[layout]"},
                          {"pages.one", "%@ [one]"},
                          {"pages.few", "%@ [few]"},
                          {"pages.other", "%@ [other]"}});
    struct Case {
        std::optional<std::int64_t> pages;
        const char* user;
        const char* localization;
        const char* defaultLabel;
        const char* markedLabel;
    };
    const Case cases[] = {
        {std::nullopt, "pl", "pl", "No print layout yet", "[layout]"},
        {1, "en", "en", "1 page", "1 [one]"},
        {2, "en", "en", "2 pages", "2 [other]"},
        {21, "is", "is", "21 pages", "21 [one]"},
        {11, "is", "is", "11 pages", "11 [other]"},
        {3, "cs", "cs", "3 pages", "3 [few]"},
        {5, "cs", "cs", "5 pages", "5 [other]"},
        {22, "pl", "pl", "22 pages", "22 [few]"},
        {12, "pl", "pl", "12 pages", "12 [other]"},
        {25, "pl", "pl", "25 pages", "25 [other]"},
        {102, "pl", "pl", "102 pages", "102 [few]"},
        {2, "pl_PL", "pl-PL", "2 pages", "2 [other]"},
        {1, "pl", "pl", "1 page", "1 [one]"},
        {0, "en", "en", "0 pages", "0 [other]"},
        {-1, "en", "en", "-1 pages", "-1 [other]"},
        {1234, "cs", "cs", "1,234 pages", "1,234 [other]"},
    };
    for (const Case& c : cases) {
        const std::string count = c.pages ? std::to_string(*c.pages) : "absent";
        EXPECT_EQ(labelIn(bundle(empty_, c.user, c.localization), c.pages), c.defaultLabel)
            << count << " " << c.localization;
        EXPECT_EQ(labelIn(bundle(marked_, c.user, c.localization), c.pages), c.markedLabel)
            << count << " " << c.localization;
    }
}

TEST(PageLabel, TemplateWithoutPlaceholderIsShownAsItIs) {
    const testing_support::TemporaryDirectory resources;
    resources.write("de.lproj/Localizable.mo", compiledCatalog({{"pages.other", "Viele Seiten"},
                                                                {"pages.one", "Seite %@ von 1"}}));
    const Bundle bundle(FileUrl::fromPath(resources.path().string()), {"de"});
    EXPECT_EQ(labelIn(bundle, 5), "Viele Seiten");
    EXPECT_EQ(labelIn(bundle, 1), "Seite 1 von 1");
}

TEST(PageLabel, ShippedCatalogsGiveEachCategoryItsOwnText) {
    struct Case {
        const char* language;
        std::optional<std::int64_t> pages;
        const char* expected;
    };
    const Case cases[] = {
        {"pl_PL.UTF-8", 1, "1 strona"},
        {"pl_PL.UTF-8", 22, "22 strony"},
        {"pl_PL.UTF-8", 25, "25 stron"},
        {"pl_PL.UTF-8", 12, "12 stron"},
        {"cs_CZ.UTF-8", 1, "1 strana"},
        {"cs_CZ.UTF-8", 3, "3 strany"},
        {"cs_CZ.UTF-8", 5, "5 stran"},
        {"is_IS.UTF-8", 21, "21 síða"},
        {"is_IS.UTF-8", 11, "11 síður"},
        {"de_DE.UTF-8", 1, "1 Seite"},
        {"de_DE.UTF-8", 2, "2 Seiten"},
        {"fr_FR.UTF-8", 2, "2 pages"},
        {"es_ES.UTF-8", 1, "1 página"},
        {"C", 2, "2 pages"},
        {"de_DE", std::nullopt, "Noch kein Drucklayout"},
        {"pl", std::nullopt, "Brak jeszcze układu wydruku"},
        {"C", std::nullopt, "No print layout yet"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {c.language}), c.pages), c.expected)
            << c.language << " " << c.pages.value_or(0);
    }
}

TEST(PageLabel, ShippedCatalogsTranslateEveryCategoryTheirRuleYields) {
    const std::vector<std::string> shipped = {"cs", "de", "en", "es", "fr", "is", "pl"};
    ASSERT_EQ(Bundle(shippedCatalogs, {}).localizations(), shipped);
    constexpr std::string_view missing = "\x01 missing";
    for (const std::string& language : shipped) {
        const Bundle bundle(shippedCatalogs, {language});
        ASSERT_EQ(bundle.preferredLocalizations().front(), language);
        EXPECT_NE(bundle.localizedString("No print layout yet", missing), missing) << language;
        for (const std::int64_t count : {1, 2, 5, 21, 22}) {
            const std::string key = "pages." + std::string(model::pageCategory(count, language));
            const std::string text = bundle.localizedString(key, missing);
            ASSERT_NE(text, missing) << language << " " << key;
            const std::size_t placeholder = text.find("%@");
            EXPECT_NE(placeholder, std::string::npos) << language << " " << key;
            EXPECT_EQ(text.find('%', placeholder + 1), std::string::npos)
                << language << " " << key << ": one placeholder and no other conversion";
        }
    }
}

TEST(PageLabel, NumbersFollowTheNumberLocaleNotTheMessageLanguage) {
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"pl"}), 1234, "de_DE.UTF-8"), "1.234 strony");
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"de"}), 1234, "en_US.UTF-8"), "1,234 Seiten");
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"en"}), 1234567, "fr_FR"),
              "1\u202f234\u202f567 pages");
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"cs"}), 1234, "C"), "1234 stran");
}

}  // namespace
