/*
 * Tests Bundle against a temporary resource directory in which each table maps the key
 * "localization" to its own localization's name, so a lookup shows which table answered. The
 * fixture writes valid tables for cs, de, pl, pt and pt-BR, a corrupt table for is, a fr directory
 * holding only Other.mo, and Info.json. Each test builds a new Bundle from that directory and a
 * list of user language names. It then checks the localizations found, their preferred order,
 * which table localizedString reads and its fallbacks, and where resources are sought relative to
 * an executable.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/localization/Bundle.h"
#include "support/CompiledCatalog.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using platform::Bundle;
using platform::FileUrl;
using testing_support::compiledCatalog;
using Languages = std::vector<std::string>;

// A resource directory whose tables each say which localization they belong to.
class BundleTest : public testing::Test {
  protected:
    // fr gets only Other.mo, so it does not become a localization, while the corrupt is table
    // does.
    BundleTest() {
        for (const char* localization : {"cs", "de", "pl", "pt", "pt-BR"}) {
            resources_.write(std::string(localization) + ".lproj/Localizable.mo",
                             compiledCatalog({{"localization", localization}}));
        }
        resources_.write("is.lproj/Localizable.mo", "corrupt");
        resources_.write("fr.lproj/Other.mo", compiledCatalog({{"localization", "fr"}}));
        resources_.write("Info.json", "{}");
    }

    Bundle bundle(const Languages& userLanguages) const {
        return Bundle(FileUrl::fromPath(resources_.path().string()), userLanguages);
    }

    testing_support::TemporaryDirectory resources_;
};

TEST_F(BundleTest, LocalizationsAreTheTablesAndEnglish) {
    // en is listed although no en.lproj exists, and the list is sorted.
    EXPECT_EQ(bundle({}).localizations(), (Languages{"cs", "de", "en", "is", "pl", "pt", "pt-BR"}));
}

struct PreferenceCase {
    const char* name;
    Languages user;
    Languages expected;
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const PreferenceCase& c) { return out << c.name; }

class PreferenceTest : public BundleTest, public testing::WithParamInterface<PreferenceCase> {};

TEST_P(PreferenceTest, PreferredLocalizationsFollowTheUsersLanguages) {
    EXPECT_EQ(bundle(GetParam().user).preferredLocalizations(), GetParam().expected);
}

// Locale names lose their codeset and modifier, and C, POSIX and en_GB map to en. Repeats
// collapse, and en is appended only when not already present, so POSIX then de_DE gives en, de.
INSTANTIATE_TEST_SUITE_P(
    BundleTest, PreferenceTest,
    testing::Values(PreferenceCase{"NoLanguages", {}, {"en"}},
                    PreferenceCase{"LocaleWithCodeset", {"pl_PL.UTF-8"}, {"pl", "en"}},
                    PreferenceCase{"LocaleWithModifier", {"pl_PL@euro"}, {"pl", "en"}},
                    PreferenceCase{"TwoLanguages", {"de", "cs"}, {"de", "cs", "en"}},
                    PreferenceCase{"CLocale", {"C"}, {"en"}},
                    PreferenceCase{"PosixThenGerman", {"POSIX", "de_DE"}, {"en", "de"}},
                    PreferenceCase{"BritishThenGerman", {"en_GB", "de"}, {"en", "de"}},
                    PreferenceCase{"ThreeGermans", {"de_DE", "de_AT", "de"}, {"de", "en"}},
                    PreferenceCase{"RegionalVariant", {"pt_BR.UTF-8"}, {"pt-BR", "pt", "en"}},
                    PreferenceCase{"RegionWithoutVariant", {"pt_PT"}, {"pt", "en"}},
                    // Languages the bundle lacks, and names that are no languages, are passed over.
                    PreferenceCase{"LackedAndInvalid",
                                   {"fr_FR", "xx", "PL", "pl-PL", "", "cs_CZ"},
                                   {"cs", "en"}},
                    // A broken table still makes a localization; its lookups fall back.
                    PreferenceCase{"BrokenTable", {"is_IS"}, {"is", "en"}}),
    testing_support::rowName<PreferenceCase>);

TEST_F(BundleTest, LooksUpInTheTableOfTheFirstPreferredLocalization) {
    // fr is lacked, so de, the first preferred localization, answers.
    EXPECT_EQ(bundle({"fr", "de", "cs"}).localizedString("localization", ""), "de");
    EXPECT_EQ(bundle({"pt_BR"}).localizedString("localization", ""), "pt-BR");

    struct Case {
        Languages user;
        const char* value;
        const char* expected;
    };
    // A key the table lacks: the given value, else the key itself.
    const Case missing[] = {
        {{"de"}, "fallback", "fallback"},
        {{"de"}, "", "missing key"},
        {{"is"}, "fallback", "fallback"},
        {{"en"}, "", "missing key"},
    };
    // An empty value falls back to the key, and the corrupt is table acts as if every key were
    // missing.
    for (const Case& c : missing) {
        EXPECT_EQ(bundle(c.user).localizedString("missing key", c.value), c.expected)
            << c.user.front();
    }
    EXPECT_EQ(bundle({"is"}).localizedString("localization", ""), "localization");
}

// Built has a Built.resources directory beside it and gets that. Installed has none, so its
// resources are sought under share, a sibling of bin, in a directory named after the executable.
TEST(BundleResources, FoundBesideTheExecutableElseUnderShare) {
    const testing_support::TemporaryDirectory tree;
    tree.write("bin/Built", "");
    tree.write("bin/Built.resources/Info.json", "{}");
    tree.write("bin/Installed", "");
    const std::string root = tree.path().string();

    EXPECT_EQ(Bundle::resourceDirectoryOf(FileUrl::fromPath(root + "/bin/Built")),
              FileUrl::fromPath(root + "/bin/Built.resources"));
    EXPECT_EQ(Bundle::resourceDirectoryOf(FileUrl::fromPath(root + "/bin/Installed")),
              FileUrl::fromPath(root + "/share/kestrin-previews/Installed"));
}

}  // namespace
