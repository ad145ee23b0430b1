// A program's bundle (NSBundle): its resource directory, the localizations it carries and the
// lookups in its default string table.
//
// Layout of the resource directory:
//   Info.json                            the bundle description, read by the extension main routine
//   fonts.conf                           the font configuration used where the system's cannot be
//                                        read
//   <localization>.lproj/Localizable.mo  the default string table of one localization, a compiled
//                                        gettext catalog ("cs.lproj", or "pt-BR.lproj" for a
//                                        regional variant)
// platform/README.md maps NSBundle's names to these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FileUrl.h"
#include "platform/localization/MessageCatalog.h"

namespace platform {

class Bundle {
  public:
    // English is the language the program is written in: always a localization, the last resort.
    static constexpr std::string_view developmentLocalization = "en";

    // The running program's bundle, for the languages the user's environment names.
    static Bundle main();

    // The bundle at `resources` for a user who reads `userLanguages` (POSIX locale names such as
    // "pl_PL.UTF-8" or "C"), most wanted first.
    Bundle(const FileUrl& resources, const std::vector<std::string>& userLanguages);

    // Where a program finds its resources: "<Name>.resources" beside the executable in the build
    // tree, else "../share/kestrin-previews/<Name>" from the executable's directory when installed.
    static FileUrl resourceDirectoryOf(const FileUrl& executable);
    // The running program's resource directory, without reading its string tables.
    static FileUrl mainResourceURL();

    // Every localization with a string table, and English; sorted.
    const std::vector<std::string>& localizations() const noexcept { return localizations_; }
    // The localizations the user reads, in the user's order, English last; the first is the one
    // whose table lookups use.
    const std::vector<std::string>& preferredLocalizations() const noexcept { return preferred_; }

    // The text for `key` in the default table of the first preferred localization; `value` when the
    // table has none, or `key` itself when `value` is empty too.
    std::string localizedString(std::string_view key, std::string_view value) const;

  private:
    std::vector<std::string> localizations_;
    std::vector<std::string> preferred_;
    MessageCatalog table_;
};

}  // namespace platform
