// Text shows in the same faces and the same pixels whatever font configuration the system has:
// none at all (a sandboxing host hides it), one the sandbox cannot open, or one with other
// render settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

namespace {

using testing_support::BookPackageBuilder;
using testing_support::Landlock;
using testing_support::ProgramRun;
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

class FontConfiguration : public ::testing::Test {
  protected:
    // A drawn cover: the title in the system font fills much of it.
    std::string thumbnail(const std::string& name, Landlock landlock = Landlock::present) {
        const std::filesystem::path output = outputs.path() / name;
        const ProgramRun run = testing_support::runProgram(
            KESTRIN_THUMBNAIL_PROGRAM, {"-s", "256", package.string(), output.string()}, landlock);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        return contentsOf(output);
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

}  // namespace
