/*
 * Decides whether this system's fontconfig setup is Debian's stock one, so that a bundled
 * configuration can stand in for it. debianFontConfiguration lists the main file, the
 * numbered-rule directory and the local and per-user files, reading HOME and XDG_CONFIG_HOME at
 * the time of the call. hasDefaultRules takes that list and answers false if any included path
 * opens. Otherwise it compares the directory's digit-led .conf names against the two fixed name
 * tables above.
 */
#include "platform/text/DefaultFontRules.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/base/FileDescriptor.h"

namespace platform {
namespace {

// What Debian 12's fontconfig-config and fonts-dejavu-core link, and what fonts.conf among the
// resources repeats.
constexpr std::array<std::string_view, 23> defaultRuleFiles = {
    "10-scale-bitmap-fonts.conf",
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
};

// The choices Debian offers for rendering, which the fixed rendering rules override.
constexpr std::array<std::string_view, 25> renderingRuleFiles = {
    "09-autohint-if-no-hinting.conf",
    "10-autohint.conf",
    "10-hinting-full.conf",
    "10-hinting-medium.conf",
    "10-hinting-none.conf",
    "10-hinting-slight.conf",
    "10-no-antialias.conf",
    "10-no-sub-pixel.conf",
    "10-sub-pixel-bgr.conf",
    "10-sub-pixel-rgb.conf",
    "10-sub-pixel-vbgr.conf",
    "10-sub-pixel-vrgb.conf",
    "10-unhinted.conf",
    "10-yes-antialias.conf",
    "11-lcdfilter-default.conf",
    "11-lcdfilter-legacy.conf",
    "11-lcdfilter-light.conf",
    "20-unhint-small-dejavu-lgc-sans-mono.conf",
    "20-unhint-small-dejavu-lgc-sans.conf",
    "20-unhint-small-dejavu-lgc-serif.conf",
    "20-unhint-small-dejavu-sans-mono.conf",
    "20-unhint-small-dejavu-sans.conf",
    "20-unhint-small-dejavu-serif.conf",
    "20-unhint-small-vera.conf",
    "25-unhint-nonlatin.conf",
};

// fontconfig includes the files of a directory whose names start with a digit and end in .conf.
bool isRuleFile(std::string_view name) {
    // "50-user.conf" passes, while "README", "50-user.conf.bak" and ".conf" do not; names that
    // fail are ignored by hasDefaultRules.
    return !name.empty() && name.front() >= '0' && name.front() <= '9' && name.ends_with(".conf");
}

bool readable(const std::string& path) {
    // O_RDONLY also opens a directory on Linux, so an existing, readable ~/.fonts.conf.d counts
    // here just as a file would.
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)).get() >= 0;
}

}  // namespace

// XDG_CONFIG_HOME wins when set and non-empty; otherwise HOME is used. With only HOME=/home/u set,
// the list gains /home/u/.config/fontconfig/conf.d, /home/u/.config/fontconfig/fonts.conf,
// /home/u/.fonts.conf.d and /home/u/.fonts.conf.
FontConfigurationFiles debianFontConfiguration() {
    FontConfigurationFiles files{
        "/etc/fonts/fonts.conf", "/etc/fonts/conf.d", {"/etc/fonts/local.conf"}};
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string xdg;
    if (configHome != nullptr && configHome[0] != '\0') {
        xdg = configHome;
    } else if (home != nullptr && home[0] != '\0') {
        xdg = std::string(home) + "/.config";
    }
    if (!xdg.empty()) {
        files.included.push_back(xdg + "/fontconfig/conf.d");
        files.included.push_back(xdg + "/fontconfig/fonts.conf");
    }
    if (home != nullptr && home[0] != '\0') {
        files.included.push_back(std::string(home) + "/.fonts.conf.d");
        files.included.push_back(std::string(home) + "/.fonts.conf");
    }
    return files;
}

bool hasDefaultRules(const FontConfigurationFiles& files) {
    // Any included path that opens could add rules the bundled configuration lacks, so the answer
    // is false without looking at the directory.
    if (std::any_of(files.included.begin(), files.included.end(), readable)) return false;
    std::error_code error;
    std::filesystem::directory_iterator entries(files.rules, error);
    // A directory that cannot be listed gives false rather than an assumed match.
    if (error) return false;
    std::set<std::string_view> missing(defaultRuleFiles.begin(), defaultRuleFiles.end());
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // erase returns 1 the first time a default name is seen. A name that is neither a default
        // nor a rendering choice, such as 99-extra.conf, reaches the false below.
        if (!isRuleFile(name) || missing.erase(name) == 1) continue;
        if (std::find(renderingRuleFiles.begin(), renderingRuleFiles.end(), name) ==
            renderingRuleFiles.end()) {
            return false;
        }
    }
    // A listing error or any default file absent, such as 69-unifont.conf, gives false; extra
    // rendering files alone still give true.
    return !error && missing.empty();
}

}  // namespace platform
