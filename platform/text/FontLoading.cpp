#include "platform/text/FontLoading.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <optional>
#include <string>

#include "platform/base/FileDescriptor.h"
#include "platform/base/UniqueCPtr.h"
#include "platform/localization/Bundle.h"
#include "platform/text/DefaultFontRules.h"

namespace platform {
namespace {

using Config = UniqueCPtr<FcConfig, FcConfigDestroy>;

const FcChar8* fcString(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// How glyphs are rendered, the same on every system and in every sandbox: these rules come after
// all others, so no system or user setting changes a pixel. Grey antialiasing, not subpixel
// colours that only suit one kind of screen, and no hinting, which would also move the outlines
// differently at each pixel scale. Cairo is told the same (see the text drawing); Cairo lets the
// font's subpixel order win over its own options, hence the rules.
constexpr const char* fixedRendering = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
  </match>
</fontconfig>)";

// The system's configuration file, when this process can read it.
std::optional<std::string> readableSystemConfiguration() {
    // Asked of an empty configuration: asking the current one would load the system's and
    // complain on standard error when it is missing.
    const Config probe(FcConfigCreate());
    if (!probe) return std::nullopt;
    const UniqueCPtr<FcChar8, FcStrFree> file(FcConfigGetFilename(probe.get(), nullptr));
    if (!file) return std::nullopt;
    std::string path(reinterpret_cast<const char*>(file.get()));
    // Found is not yet readable: the sandbox may deny opening a file that exists.
    const FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (opened.get() < 0) return std::nullopt;
    return path;
}

// The programs' own where it gives the faces the system's would (or the system's cannot be read);
// the system's where it holds rules of its own.
bool usesOwnConfiguration() {
    const std::optional<std::string> system = readableSystemConfiguration();
    if (!system) return true;
    const FontConfigurationFiles debian = debianFontConfiguration();
    return *system == debian.main && hasDefaultRules(debian);
}

void chooseFontConfiguration(const FileUrl& resources) {
    const Config config(FcConfigCreate());
    if (!config) return;
    const std::string ownFile = resources.appendingPathComponent(fontConfigurationFileName).path();
    // Without a file name fontconfig loads the system's.
    const FcChar8* file = usesOwnConfiguration() ? fcString(ownFile.c_str()) : nullptr;
    if (!FcConfigParseAndLoad(config.get(), file, FcTrue) ||
        !FcConfigParseAndLoadFromMemory(config.get(), fcString(fixedRendering), FcTrue)) {
        return;
    }
    // Takes a reference of its own and loads the font list; Pango and Cairo use it from here on.
    FcConfigSetCurrent(config.get());
}

}  // namespace

void chooseFontConfiguration() {
    // fontconfig's current configuration belongs to the whole process: chosen once, by whichever
    // thread comes first.
    static const bool chosen = [] {
        chooseFontConfiguration(Bundle::mainResourceURL());
        return true;
    }();
    static_cast<void>(chosen);
}

// Pango's font map is made for each thread on first use, and it loads fontconfig's configuration
// on a thread of its own from that moment; text drawing on this thread then takes the same map.
void startLoadingFonts() {
    chooseFontConfiguration();
    pango_cairo_font_map_get_default();
}

}  // namespace platform
