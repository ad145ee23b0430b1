// The one place that gives the named system colours their values: those of the GNOME desktop's
// own palette (libadwaita), so that cards sit well in its windows. The window background is
// window_bg_color, the label window_fg_color, and the secondary label the same at the 55 %
// opacity of a dimmed label.
#include "platform/drawing/SystemColors.h"

#include <variant>

namespace platform {
namespace {

constexpr double secondaryOpacity = 0.55;

constexpr RgbaColor lightLabel{0, 0, 0, 0.8};
constexpr RgbaColor darkLabel{1, 1, 1, 1};

constexpr RgbaColor withOpacity(RgbaColor color, double opacity) {
    color.alpha *= opacity;
    return color;
}

RgbaColor systemColor(SystemColor color, Appearance appearance) noexcept {
    const bool dark = appearance == Appearance::dark;
    switch (color) {
        case SystemColor::windowBackground:
            return dark ? RgbaColor{0x24 / 255.0, 0x24 / 255.0, 0x24 / 255.0, 1}
                        : RgbaColor{0xfa / 255.0, 0xfa / 255.0, 0xfa / 255.0, 1};
        case SystemColor::label:
            return dark ? darkLabel : lightLabel;
        case SystemColor::secondaryLabel:
            return withOpacity(dark ? darkLabel : lightLabel, secondaryOpacity);
    }
    return lightLabel;
}

}  // namespace

RgbaColor resolvedColor(const Color& color, Appearance appearance) noexcept {
    if (const auto* named = std::get_if<SystemColor>(&color.value())) {
        return systemColor(*named, appearance);
    }
    return std::get<RgbaColor>(color.value());
}

}  // namespace platform
