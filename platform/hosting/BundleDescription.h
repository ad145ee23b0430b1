// What the extension main routine reads of a program's bundle description, the file Info.json in
// its resource directory (the Info.plist of the platform, in JSON):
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

#include "platform/base/FileUrl.h"

namespace platform {

struct BundleDescription {
    static constexpr std::string_view fileName = "Info.json";

    std::string extensionPoint;
    std::string principalClass;
    std::string version;
    // A folder without it is no document of the extension's: the host refuses it as the extension
    // would, as a missing file, before it starts a process to read it.
    std::optional<std::string> packageRootFile;

    // Reads the description in a resource directory. Throws the file error of the read, or
    // CocoaError::fileReadCorruptFile when an entry above is missing or not a string.
    static BundleDescription read(const FileUrl& resources);
};

}  // namespace platform
