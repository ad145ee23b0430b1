// Text shows in the same faces and the same pixels whatever font configuration the system has:
// Debian's, which the programs' own repeats, none at all (a sandboxing host hides it), one the
// sandbox cannot open, or one with other render settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using testing_support::BookPackageBuilder;
using testing_support::Landlock;
using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::TemporaryDirectory;

// FONTCONFIG_FILE names the configuration fontconfig loads in place of the system's.
class FontConfigurationFile {
  public:
    explicit FontConfigurationFile(const std::string& file) {
        if (const char* value = std::getenv(name)) saved_ = value;
        ::setenv(name, file.c_str(), 1);
    }
    ~FontConfigurationFile() {
        if (saved_) {
            ::setenv(name, saved_->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    FontConfigurationFile(const FontConfigurationFile&) = delete;
    FontConfigurationFile& operator=(const FontConfigurationFile&) = delete;

  private:
    static constexpr const char* name = "FONTCONFIG_FILE";
    std::optional<std::string> saved_;
};

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// What a program drew into `output`, once it has said nothing and succeeded.
std::string drawnBy(const char* program, std::vector<std::string> options,
                    const std::filesystem::path& package, const std::filesystem::path& output,
                    Landlock landlock) {
    options.insert(options.end(), {package.string(), output.string()});
    const ProgramRun run = runProgram(program, options, landlock);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    return contentsOf(output);
}

class FontConfiguration : public ::testing::Test {
  protected:
    // A drawn cover: the title in the system font fills much of it.
    std::string thumbnail(const std::string& name, Landlock landlock = Landlock::present) {
        return drawnBy(KESTRIN_THUMBNAIL_PROGRAM, {"-s", "256"}, package, outputs.path() / name,
                       landlock);
    }

    TemporaryDirectory packages;
    TemporaryDirectory outputs;
    TemporaryDirectory configurations;
    std::filesystem::path package = [this] {
        BookPackageBuilder builder;
        builder.cover = std::nullopt;
        return builder.write(packages);
    }();
};

TEST_F(FontConfiguration, WithoutTheSystemsConfigurationTextLooksTheSame) {
    const std::string expected = thumbnail("system.png");
    ASSERT_FALSE(expected.empty());
    {
        // What a sandboxing host that hides /etc/fonts leaves.
        const FontConfigurationFile missing((configurations.path() / "missing.conf").string());
        EXPECT_TRUE(thumbnail("missing.png") == expected)
            << "a missing configuration changes the text";
    }
    {
        // One that exists where the program's own sandbox lets nothing be read.
        const std::filesystem::path copy =
            configurations.write("fonts.conf", contentsOf("/etc/fonts/fonts.conf"));
        const FontConfigurationFile unreadable(copy.string());
        EXPECT_TRUE(thumbnail("unreadable.png") == expected)
            << "an unreadable configuration changes the text";
    }
}

TEST_F(FontConfiguration, TheSystemsRenderSettingsChangeNoPixel) {
    // Read outside the program's sandbox, so that the configuration below can be.
    const std::string expected = thumbnail("system.png", Landlock::hidden);
    ASSERT_FALSE(expected.empty());
    const std::filesystem::path otherSettings =
        configurations.write("fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include>/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="autohint" mode="assign"><bool>true</bool></edit>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdlight</const></edit>
  </match>
</fontconfig>
)");
    const FontConfigurationFile settings(otherSettings.string());
    EXPECT_TRUE(thumbnail("settings.png", Landlock::hidden) == expected)
        << "full hinting or subpixel rendering changes the text";
}

// Titles in the scripts that fall back from the system font to others, in the card's regular and
// its drawn cover's semibold weight.
struct Title {
    const char* name;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const Title& title) { return out << title.name; }

const std::vector<Title> titles = {
    {"Latin", "The Lighthouse Keeper"},
    {"Cjk", "灯台守の物語 灯塔看守人 등대지기"},
    {"Arabic", "حارس المنارة"},
    {"Devanagari", "प्रकाशस्तंभ का रखवाला"},
    {"Emoji", "Lighthouse 🗼🌊⛵"},
    {"Mixed", "Смотритель маяка · Φάρος · שומר המגדלור · ผู้ดูแลประภาคาร"},
};

class Faces : public testing::TestWithParam<Title> {
  protected:
    std::string card(const std::string& name) {
        return drawnBy(KESTRIN_PREVIEW_PROGRAM, {}, package, outputs.path() / name,
                       Landlock::hidden);
    }

    TemporaryDirectory packages;
    TemporaryDirectory outputs;
    TemporaryDirectory configurations;
    std::filesystem::path package = [this] {
        BookPackageBuilder builder;
        builder.cover = std::nullopt;
        const std::string title = GetParam().text;
        builder.book = R"({"metadata": {"title": ")" + title + R"(", "authorName": ")" + title +
                       R"(", "coverImageAssetId": "cover"}, "assets": []})";
        return builder.write(packages);
    }();
};

TEST_P(Faces, AsTheSystemsConfigurationChoosesThem) {
    if (::access("/etc/fonts/fonts.conf", R_OK) != 0) GTEST_SKIP() << "no system configuration";
    // Both outside the sandbox, which keeps the file below from being read (and Thai line
    // breaking from its dictionary), so that only the configuration differs.
    const std::string expected = [&] {
        // The system's, read whatever it holds: through a file of another name.
        const FontConfigurationFile system(configurations
                                               .write("system.conf", R"(<?xml version="1.0"?>
<fontconfig><include>/etc/fonts/fonts.conf</include></fontconfig>
)")
                                               .string());
        return card("system.png");
    }();
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(card("card.png") == expected) << "other faces than the system's";
}

INSTANTIATE_TEST_SUITE_P(FontConfiguration, Faces, testing::ValuesIn(titles),
                         testing_support::rowName<Title>);

}  // namespace
