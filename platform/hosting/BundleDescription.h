// What the extension main routine takes from a program's bundle description, the file Info.json in
// its resource directory (the Info.plist of the platform, in JSON), compiled into the program when
// it is built, so that starting reads and parses no file:
//   NSExtension.NSExtensionPointIdentifier   the kind of request the program answers
//   NSExtension.NSExtensionPrincipalClass    the class that answers them, as "Module.Class"
//   CFBundleShortVersionString               the version the program reports
//   NSExtension.NSExtensionAttributes.KestrinPackageRootFile   (optional) the file at the root of
//                                            every document the extension answers
// The rest (the document types routed to the extension, its attributes) describes the program to
// the hosts that start it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct BundleDescription {
    static constexpr std::string_view fileName = "Info.json";

    std::string extensionPoint;
    std::string principalClass;
    std::string version;
    // A folder without it is no document of the extension's: the host refuses it as the extension
    // would, as a missing file, before it starts a process to read it.
    std::optional<std::string> packageRootFile;
};

// The description of the running program: each program defines it once, in a source file that
// its build makes from its Info.json (kestrin_add_extension).
extern const BundleDescription programDescription;

}  // namespace platform
