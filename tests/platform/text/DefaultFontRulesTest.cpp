// The programs load their own font configuration only where the system's is Debian's default:
// any rule file of another package, a default one taken away, or a local or user file that could
// be read leaves the system's in charge.
#include "platform/text/DefaultFontRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using platform::FontConfigurationFiles;
using testing_support::TemporaryDirectory;

// The conf.d listing every case starts from. With no change the test expects hasDefaultRules to
// answer true, so this set is the default that the rows are measured against. It also holds
// README, which is not a .conf file.
const std::vector<std::string> debianRuleFiles = {
    "10-hinting-slight.conf",
    "10-scale-bitmap-fonts.conf",
    "10-yes-antialias.conf",
    "11-lcdfilter-default.conf",
    "20-unhint-small-vera.conf",
    "20-unhint-small-dejavu-sans.conf",
    "30-metric-aliases.conf",
    "40-nonlatin.conf",
    "45-generic.conf",
    "45-latin.conf",
    "48-spacing.conf",
    "49-sansserif.conf",
    "50-user.conf",
    "51-local.conf",
    "57-dejavu-sans-mono.conf",
    "57-dejavu-sans.conf",
    "57-dejavu-serif.conf",
    "58-dejavu-lgc-sans-mono.conf",
    "58-dejavu-lgc-sans.conf",
    "58-dejavu-lgc-serif.conf",
    "60-generic.conf",
    "60-latin.conf",
    "65-fonts-persian.conf",
    "65-nonlatin.conf",
    "69-unifont.conf",
    "70-no-bitmaps.conf",
    "80-delicious.conf",
    "90-synthetic.conf",
    "README",
};

struct Row {
    const char* name;
    // Runs after the listing is written and before the check, adding or removing files under the
    // directory's root.
    std::function<void(const TemporaryDirectory&)> change;
    // What hasDefaultRules must answer once change has run.
    bool isDefault;
};

// Lets rowName and gtest's failure output name a case by its name.
std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

std::vector<Row> rows() {
    // Only the file's name matters: each added file is empty.
    const auto add = [](std::string file) {
        return [file](const TemporaryDirectory& d) { d.write("conf.d/" + file, ""); };
    };
    // Deletes one listed file from conf.d so that the listing is no longer complete.
    const auto remove = [](std::string file) {
        return [file](const TemporaryDirectory& d) {
            std::filesystem::remove(d.path() / "conf.d" / file);
        };
    };
    // Adding 10-hinting-full, 10-sub-pixel-rgb or a .bak file keeps the answer true. Adding a
    // package's numbered rule file, removing any listed file, writing local.conf or a user conf.d
    // file, or deleting conf.d makes it false.
    return {
        {"Debians", [](const TemporaryDirectory&) {}, true},
        {"OtherHinting", add("10-hinting-full.conf"), true},
        {"SubpixelOrder", add("10-sub-pixel-rgb.conf"), true},
        {"NotARuleFile", add("fonts-noto-cjk.conf.bak"), true},
        {"PackageRules", add("70-fonts-noto-cjk.conf"), false},
        {"BitmapsAllowed", remove("70-no-bitmaps.conf"), false},
        {"WithoutDejaVu", remove("58-dejavu-lgc-sans.conf"), false},
        {"LocalFile", [](const TemporaryDirectory& d) { d.write("local.conf", ""); }, false},
        {"UserRules", [](const TemporaryDirectory& d) { d.write("user/conf.d/a.conf", ""); },
         false},
        {"NoRuleDirectory",
         [](const TemporaryDirectory& d) { std::filesystem::remove_all(d.path() / "conf.d"); },
         false},
    };
}

class DefaultFontRules : public testing::TestWithParam<Row> {};

TEST_P(DefaultFontRules, OnlyDebiansOwn) {
    // A fresh directory for each row, so one row's change never reaches another.
    const TemporaryDirectory directory;
    for (const std::string& file : debianRuleFiles) directory.write("conf.d/" + file, "");
    // Must come after the listing is written, because removals delete files from it.
    GetParam().change(directory);
    const std::filesystem::path& root = directory.path();
    // fonts.conf is never created in any row. The answers here therefore vary only with conf.d and
    // the two local and user paths in the last list.
    const FontConfigurationFiles files{
        (root / "fonts.conf").string(),
        (root / "conf.d").string(),
        {(root / "local.conf").string(), (root / "user/conf.d").string()}};
    EXPECT_EQ(platform::hasDefaultRules(files), GetParam().isDefault);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DefaultFontRules, testing::ValuesIn(rows()),
                         testing_support::rowName<Row>);

}  // namespace
