#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/localization/Bundle.h"
#include "support/CompiledCatalog.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::Bundle;
using platform::FileUrl;
using testing_support::compiledCatalog;
using Languages = std::vector<std::string>;

// A resource directory whose tables each say which localization they belong to.
class BundleTest : public testing::Test {
  protected:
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
    EXPECT_EQ(bundle({}).localizations(), (Languages{"cs", "de", "en", "is", "pl", "pt", "pt-BR"}));
}

TEST_F(BundleTest, PreferredLocalizationsFollowTheUsersLanguages) {
    struct Case {
        Languages user;
        Languages expected;
    };
    const Case cases[] = {
        {{}, {"en"}},
        {{"pl_PL.UTF-8"}, {"pl", "en"}},
        {{"pl_PL@euro"}, {"pl", "en"}},
        {{"de", "cs"}, {"de", "cs", "en"}},
        {{"C"}, {"en"}},
        {{"POSIX", "de_DE"}, {"en", "de"}},
        {{"en_GB", "de"}, {"en", "de"}},
        {{"de_DE", "de_AT", "de"}, {"de", "en"}},
        {{"pt_BR.UTF-8"}, {"pt-BR", "pt", "en"}},
        {{"pt_PT"}, {"pt", "en"}},
        // Languages the bundle lacks, and names that are no languages, are passed over.
        {{"fr_FR", "xx", "PL", "pl-PL", "", "cs_CZ"}, {"cs", "en"}},
        // A broken table still makes a localization; its lookups fall back.
        {{"is_IS"}, {"is", "en"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bundle(c.user).preferredLocalizations(), c.expected)
            << testing::PrintToString(c.user);
    }
}

TEST_F(BundleTest, LooksUpInTheTableOfTheFirstPreferredLocalization) {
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
    for (const Case& c : missing) {
        EXPECT_EQ(bundle(c.user).localizedString("missing key", c.value), c.expected)
            << c.user.front();
    }
    EXPECT_EQ(bundle({"is"}).localizedString("localization", ""), "localization");
}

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
