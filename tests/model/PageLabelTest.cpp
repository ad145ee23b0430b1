/*
 * Checks how a preview's page count becomes a label. model::pageCategory picks a plural category
 * from a count and a language code; pageLabel looks up "pages.<category>" in a Bundle's string
 * table, puts the formatted number in place of "%@", and uses its own text when the key is absent,
 * or "No print layout yet" when there is no count. The rules are tested on their own, then against
 * compiled catalogs written to temporary directories, then against the catalogs built into the
 * program. Numbers are formatted by a NumberFormatter whose locale is chosen apart from the
 * message language.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "model/PageCategory.h"
#include "platform/localization/Bundle.h"
#include "platform/localization/NumberFormatter.h"
#include "support/CompiledCatalog.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using model::BookPreview;
using platform::Bundle;
using platform::FileUrl;
using platform::NumberFormatter;
using testing_support::compiledCatalog;

// The string tables built from po/.
const FileUrl shippedCatalogs = FileUrl::fromPath(KESTRIN_BINARY_DIR "/po/catalogs");

// Only the page count matters for the label; the other fields are fixed.
BookPreview bookWithPages(std::optional<std::int64_t> pages) {
    return BookPreview("Title", "Author", std::nullopt, pages);
}

// The number locale defaults to en_US, so grouping uses commas, as in "1,234 pages" for a Czech
// bundle.
std::string labelIn(const Bundle& bundle, std::optional<std::int64_t> pages,
                    const char* numberLocale = "en_US") {
    return bookWithPages(pages).pageLabel(bundle, NumberFormatter(numberLocale));
}

// The extremes of int64 check that each rule handles them; every such row expects "other".
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

struct CategoryCase {
    const char* name;
    std::int64_t count;
    const char* language;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const CategoryCase& c) { return out << c.name; }

class CategoryRuleTest : public testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryRuleTest, FollowsEachLanguagesRule) {
    EXPECT_EQ(model::pageCategory(GetParam().count, GetParam().language), GetParam().expected);
}

// Icelandic gives "one" when the count ends in 1 but not 11, so 21 and 101 are "one" while 11 and
// 111 are not. Czech gives "few" for 2 to 4. Polish gives "few" when the last digit is 2 to 4 and
// the last two are not 12 to 14, so 22, 102 and 104 are "few", and 21 is "other". Negative counts
// are "other" in every row. Only bare lower-case codes get these rules: "pl-PL", "PL", "cs-CZ" and
// "IS" give "other" where "pl", "cs" and "is" would not.
INSTANTIATE_TEST_SUITE_P(
    PageCategory, CategoryRuleTest,
    testing::Values(
        CategoryCase{"En1", 1, "en", "one"}, CategoryCase{"En2", 2, "en", "other"},
        CategoryCase{"En0", 0, "en", "other"}, CategoryCase{"EnMinus1", -1, "en", "other"},
        CategoryCase{"Is1", 1, "is", "one"}, CategoryCase{"Is21", 21, "is", "one"},
        CategoryCase{"Is101", 101, "is", "one"}, CategoryCase{"Is11", 11, "is", "other"},
        CategoryCase{"Is111", 111, "is", "other"}, CategoryCase{"Is2", 2, "is", "other"},
        CategoryCase{"Is0", 0, "is", "other"}, CategoryCase{"IsMinus21", -21, "is", "other"},
        CategoryCase{"Cs1", 1, "cs", "one"}, CategoryCase{"Cs2", 2, "cs", "few"},
        CategoryCase{"Cs4", 4, "cs", "few"}, CategoryCase{"Cs5", 5, "cs", "other"},
        CategoryCase{"Cs22", 22, "cs", "other"}, CategoryCase{"Cs0", 0, "cs", "other"},
        CategoryCase{"CsMinus3", -3, "cs", "other"}, CategoryCase{"Pl1", 1, "pl", "one"},
        CategoryCase{"Pl22", 22, "pl", "few"}, CategoryCase{"Pl102", 102, "pl", "few"},
        CategoryCase{"Pl104", 104, "pl", "few"}, CategoryCase{"Pl12", 12, "pl", "other"},
        CategoryCase{"Pl14", 14, "pl", "other"}, CategoryCase{"Pl112", 112, "pl", "other"},
        CategoryCase{"Pl25", 25, "pl", "other"}, CategoryCase{"Pl21", 21, "pl", "other"},
        CategoryCase{"Pl0", 0, "pl", "other"}, CategoryCase{"PlMinus2", -2, "pl", "other"},
        CategoryCase{"PlMinus22", -22, "pl", "other"}, CategoryCase{"PlPl2", 2, "pl-PL", "other"},
        CategoryCase{"UpperPl2", 2, "PL", "other"}, CategoryCase{"CsCz3", 3, "cs-CZ", "other"},
        CategoryCase{"UpperIs21", 21, "IS", "other"}, CategoryCase{"EnGb1", 1, "en-GB", "one"},
        CategoryCase{"Empty1", 1, "", "one"}, CategoryCase{"Fr2", 2, "fr", "other"},
        CategoryCase{"PlSmallest", smallest, "pl", "other"},
        CategoryCase{"IsSmallest", smallest, "is", "other"},
        CategoryCase{"CsLargest", largest, "cs", "other"}),
    testing_support::rowName<CategoryCase>);

// Bundles whose preferred localization is `localization` and whose table either lacks every key
// or marks each key with its own name, so the label shows which key was looked up.
class PageLabelTables : public testing::Test {
  protected:
    // EXPECT rather than ASSERT, so a wrong choice of localization is reported and the label
    // checks still run; the user language "pl_PL" must select the "pl-PL" table.
    Bundle bundle(const testing_support::TemporaryDirectory& resources, const std::string& user,
                  const std::string& localization) const {
        Bundle bundle(FileUrl::fromPath(resources.path().string()), {user});
        EXPECT_EQ(bundle.preferredLocalizations().front(), localization) << user;
        return bundle;
    }

    // The same catalog is written for each localization, so whichever one the bundle picks, the
    // same entries answer.
    void writeTables(const testing_support::TemporaryDirectory& resources,
                     const testing_support::CatalogEntries& entries) const {
        for (const char* localization : {"en", "is", "cs", "pl", "pl-PL"}) {
            resources.write(std::string(localization) + ".lproj/Localizable.mo",
                            compiledCatalog(entries));
        }
    }

    // Holds a single unrelated key, so each pages lookup misses and pageLabel falls back to its
    // own text.
    testing_support::TemporaryDirectory empty_;
    // Maps every key to a text tagged with its category, so the label shows which key was chosen.
    testing_support::TemporaryDirectory marked_;
};

struct TablesCase {
    const char* name;
    std::optional<std::int64_t> pages;
    const char* user;
    const char* localization;
    const char* defaultLabel;
    const char* markedLabel;
};

std::ostream& operator<<(std::ostream& out, const TablesCase& c) { return out << c.name; }

class PageLabelTablesTest : public PageLabelTables,
                            public testing::WithParamInterface<TablesCase> {};

// Both tables are written inside each test run because each fixture instance gets its own
// directories.
TEST_P(PageLabelTablesTest, DefaultsFollowTheCountAndKeysTheCategory) {
    writeTables(empty_, {{"unrelated", "text"}});
    writeTables(marked_, {{"No print layout yet", "[layout]"},
                          {"pages.one", "%@ [one]"},
                          {"pages.few", "%@ [few]"},
                          {"pages.other", "%@ [other]"}});
    const TablesCase& c = GetParam();
    EXPECT_EQ(labelIn(bundle(empty_, c.user, c.localization), c.pages), c.defaultLabel);
    EXPECT_EQ(labelIn(bundle(marked_, c.user, c.localization), c.pages), c.markedLabel);
}

// The default text depends only on the count: "page" for 1 and "pages" otherwise, even where the
// marked table shows "few" or a Polish or Icelandic "one". PlPl2 gives "other" for 2, matching
// pageCategory(2, "pl-PL") above. Cs1234 shows that the grouping follows the en_US number locale,
// not the Czech bundle.
INSTANTIATE_TEST_SUITE_P(
    PageLabelTables, PageLabelTablesTest,
    testing::Values(TablesCase{"PlAbsent", std::nullopt, "pl", "pl", "No print layout yet",
                               "[layout]"},
                    TablesCase{"En1", 1, "en", "en", "1 page", "1 [one]"},
                    TablesCase{"En2", 2, "en", "en", "2 pages", "2 [other]"},
                    TablesCase{"Is21", 21, "is", "is", "21 pages", "21 [one]"},
                    TablesCase{"Is11", 11, "is", "is", "11 pages", "11 [other]"},
                    TablesCase{"Cs3", 3, "cs", "cs", "3 pages", "3 [few]"},
                    TablesCase{"Cs5", 5, "cs", "cs", "5 pages", "5 [other]"},
                    TablesCase{"Pl22", 22, "pl", "pl", "22 pages", "22 [few]"},
                    TablesCase{"Pl12", 12, "pl", "pl", "12 pages", "12 [other]"},
                    TablesCase{"Pl25", 25, "pl", "pl", "25 pages", "25 [other]"},
                    TablesCase{"Pl102", 102, "pl", "pl", "102 pages", "102 [few]"},
                    TablesCase{"PlPl2", 2, "pl_PL", "pl-PL", "2 pages", "2 [other]"},
                    TablesCase{"Pl1", 1, "pl", "pl", "1 page", "1 [one]"},
                    TablesCase{"En0", 0, "en", "en", "0 pages", "0 [other]"},
                    TablesCase{"EnMinus1", -1, "en", "en", "-1 pages", "-1 [other]"},
                    TablesCase{"Cs1234", 1234, "cs", "cs", "1,234 pages", "1,234 [other]"}),
    testing_support::rowName<TablesCase>);

// The German table has no pages.few key and carries no number in its "other" text: 5 selects
// pages.other, and its text is shown whole with no number added.
TEST(PageLabel, TemplateWithoutPlaceholderIsShownAsItIs) {
    const testing_support::TemporaryDirectory resources;
    resources.write("de.lproj/Localizable.mo", compiledCatalog({{"pages.other", "Viele Seiten"},
                                                                {"pages.one", "Seite %@ von 1"}}));
    const Bundle bundle(FileUrl::fromPath(resources.path().string()), {"de"});
    EXPECT_EQ(labelIn(bundle, 5), "Viele Seiten");
    EXPECT_EQ(labelIn(bundle, 1), "Seite 1 von 1");
}

struct ShippedCase {
    const char* name;
    const char* language;
    std::optional<std::int64_t> pages;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const ShippedCase& c) { return out << c.name; }

class ShippedLabelTest : public testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedLabelTest, ShippedCatalogsGiveEachCategoryItsOwnText) {
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {GetParam().language}), GetParam().pages),
              GetParam().expected);
}

// Locale names such as "pl_PL.UTF-8" select the bare "pl" catalog, and "C" gets the English texts;
// DeDeAbsent shows that "de_DE" without an encoding also resolves.
INSTANTIATE_TEST_SUITE_P(
    PageLabel, ShippedLabelTest,
    testing::Values(ShippedCase{"PlPl1", "pl_PL.UTF-8", 1, "1 strona"},
                    ShippedCase{"PlPl22", "pl_PL.UTF-8", 22, "22 strony"},
                    ShippedCase{"PlPl25", "pl_PL.UTF-8", 25, "25 stron"},
                    ShippedCase{"PlPl12", "pl_PL.UTF-8", 12, "12 stron"},
                    ShippedCase{"CsCz1", "cs_CZ.UTF-8", 1, "1 strana"},
                    ShippedCase{"CsCz3", "cs_CZ.UTF-8", 3, "3 strany"},
                    ShippedCase{"CsCz5", "cs_CZ.UTF-8", 5, "5 stran"},
                    ShippedCase{"IsIs21", "is_IS.UTF-8", 21, "21 síða"},
                    ShippedCase{"IsIs11", "is_IS.UTF-8", 11, "11 síður"},
                    ShippedCase{"DeDe1", "de_DE.UTF-8", 1, "1 Seite"},
                    ShippedCase{"DeDe2", "de_DE.UTF-8", 2, "2 Seiten"},
                    ShippedCase{"FrFr2", "fr_FR.UTF-8", 2, "2 pages"},
                    ShippedCase{"EsEs1", "es_ES.UTF-8", 1, "1 página"},
                    ShippedCase{"C2", "C", 2, "2 pages"},
                    ShippedCase{"DeDeAbsent", "de_DE", std::nullopt, "Noch kein Drucklayout"},
                    ShippedCase{"PlAbsent", "pl", std::nullopt, "Brak jeszcze układu wydruku"},
                    ShippedCase{"CAbsent", "C", std::nullopt, "No print layout yet"}),
    testing_support::rowName<ShippedCase>);

// The localization list must equal this sorted list exactly, so adding a catalog means adding it
// here.
TEST(PageLabel, ShippedCatalogsTranslateEveryCategoryTheirRuleYields) {
    const std::vector<std::string> shipped = {"cs", "de", "en", "es", "fr", "is", "pl"};
    ASSERT_EQ(Bundle(shippedCatalogs, {}).localizations(), shipped);
    // Returned by localizedString when a key is absent, so comparing against it tells a found
    // translation from a miss.
    constexpr std::string_view missing = "\x01 missing";
    for (const std::string& language : shipped) {
        const Bundle bundle(shippedCatalogs, {language});
        ASSERT_EQ(bundle.preferredLocalizations().front(), language);
        EXPECT_NE(bundle.localizedString("No print layout yet", missing), missing) << language;
        // These counts reach each category the shipped rules give: 1 and 21 reach "one" (21 in
        // Icelandic), 2 and 22 reach "few" (Czech and Polish), and 5 reaches "other".
        for (const std::int64_t count : {1, 2, 5, 21, 22}) {
            const std::string key = "pages." + std::string(model::pageCategory(count, language));
            const std::string text = bundle.localizedString(key, missing);
            ASSERT_NE(text, missing) << language << " " << key;
            const std::size_t placeholder = text.find("%@");
            EXPECT_NE(placeholder, std::string::npos) << language << " " << key;
            // The search for another '%' starts just past the placeholder's own '%', so a second
            // "%@" or any other conversion after it fails the check.
            EXPECT_EQ(text.find('%', placeholder + 1), std::string::npos)
                << language << " " << key << ": one placeholder and no other conversion";
        }
    }
}

// The category follows the message language, while the digits follow the number locale: Polish
// 1234 ends in 4 but not in 14, so "strony", with de_DE grouping by '.'; fr_FR groups with U+202F;
// and "C" does not group at all.
TEST(PageLabel, NumbersFollowTheNumberLocaleNotTheMessageLanguage) {
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"pl"}), 1234, "de_DE.UTF-8"), "1.234 strony");
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"de"}), 1234, "en_US.UTF-8"), "1,234 Seiten");
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"en"}), 1234567, "fr_FR"),
              "1\u202f234\u202f567 pages");
    EXPECT_EQ(labelIn(Bundle(shippedCatalogs, {"cs"}), 1234, "C"), "1234 stran");
}

}  // namespace
