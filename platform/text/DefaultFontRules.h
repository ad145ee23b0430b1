// Whether the system's font configuration is the one Debian installs, whose rules the programs'
// own configuration repeats for the families that text drawing asks for: then loading the
// programs' own gives the same faces for a fraction of the cost of reading the system's.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FontConfigurationFiles {
    std::string main;                   // the file fontconfig loads first
    std::string rules;                  // the directory of numbered rule files it includes
    std::vector<std::string> included;  // local and user files it includes when they exist
};

// Debian's, with the user's files where this process's environment puts them.
FontConfigurationFiles debianFontConfiguration();

// True when the rules directory links exactly Debian's default rule files, give or take the ones
// that only set rendering (hinting, antialiasing, subpixel order: fixed in code), and this process
// can read none of the included files.
bool hasDefaultRules(const FontConfigurationFiles& files);

}  // namespace platform
