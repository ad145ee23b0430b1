// Loading the font configuration ahead of the first text drawing. Reading the configuration and
// the font caches takes longer than a whole card's drawing; the text library can do it on a thread
// of its own while the caller reads the document.
#pragma once

#include <string_view>

namespace platform {

// The font configuration among a program's resources.
inline constexpr std::string_view fontConfigurationFileName = "fonts.conf";

// Makes text drawing use the font configuration among the running program's resources where it
// gives the faces the system's would (the system's is Debian's own) or where the system's cannot
// be read (a sandboxing host may hide it), and the system's otherwise, so that text shows in the
// same faces everywhere; either way with rendering settings of its own, so that it shows in the
// same pixels. Done once, on the first call; call it before the text library is first used (text
// drawing and startLoadingFonts do). Work that draws no text never pays for it.
void chooseFontConfiguration();

// Starts loading the fonts for text drawing on this thread, and returns at once. Call it only
// once the process is confined: the loading thread must run under the same restrictions.
// Defined in FontLoading.cpp, in the text module; the programs and the graphics module link the
// forwarder in modules/TextForwarding.cpp instead, which loads that module.
void startLoadingFonts();

}  // namespace platform
