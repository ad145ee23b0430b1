/*
 * Chooses the host for the extension point named in the compiled-in bundle description, and the
 * principal class by name from the program's list. If either is unknown, it reports a broken
 * bundle and exits with failure. It then creates the class and lets the host serve the command
 * line, turning an escaping ModuleError into one failure line.
 */
#include "platform/hosting/ExtensionMain.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/DisplayText.h"
#include "platform/base/LoadableModule.h"
#include "platform/hosting/BundleDescription.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/localization/Bundle.h"

namespace platform {
namespace {

struct ExtensionPoint {
    std::string_view identifier;
    ExtensionPointHost host;
};

// Only these identifiers are known; any other extension point in the description counts as a
// broken bundle.
constexpr ExtensionPoint extensionPoints[] = {
    {"com.apple.quicklook.thumbnail", hostThumbnailExtension},
    {"com.apple.quicklook.preview", hostPreviewExtension},
};

std::string programNameOf(int argc, char** argv) {
    // argc may be 0 or argv[0] null, and both give an empty name.
    const std::string_view invoked = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const std::size_t slash = invoked.rfind('/');
    // Keeps only what follows the last slash, so "/usr/bin/thumb" gives "thumb".
    return displayText(slash == std::string_view::npos ? invoked : invoked.substr(slash + 1));
}

// A broken installation: the program cannot be what its bundle says.
int reportBundleError(std::string_view programName, const FileUrl& resources,
                      std::string_view problem) {
    // Names the description file under the resource directory in the message, though the
    // description itself is compiled in.
    std::cerr << programName << ": "
              << displayText(resources.appendingPathComponent(BundleDescription::fileName).path())
              << ": " << displayText(problem) << "\n";
    return exitFailure;
}

}  // namespace

int extensionMain(int argc, char** argv, std::span<const PrincipalClass> classes) {
    const std::string programName = programNameOf(argc, argv);
    // std::min(argc, 1) skips argv[0] only when it exists, so argc 0 gives an empty list.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const FileUrl resources = Bundle::mainResourceURL();
    const BundleDescription& description = programDescription;

    const auto point = std::find_if(
        std::begin(extensionPoints), std::end(extensionPoints),
        [&](const ExtensionPoint& p) { return p.identifier == description.extensionPoint; });
    if (point == std::end(extensionPoints)) {
        return reportBundleError(programName, resources,
                                 "no such extension point: " + description.extensionPoint);
    }
    const auto principalClass =
        std::find_if(classes.begin(), classes.end(),
                     [&](const PrincipalClass& c) { return c.name == description.principalClass; });
    if (principalClass == classes.end()) {
        return reportBundleError(programName, resources,
                                 "no such class: " + description.principalClass);
    }

    const std::unique_ptr<Object> principal = principalClass->create();
    try {
        // The principal lives until the host returns; the host gets the name, the arguments
        // without argv[0], the resources and the description.
        return point->host(*principal, {programName, arguments, resources, description});
    } catch (const ModuleError& error) {
        // Reported as an unknown read failure under the module's name, with the module's reason.
        return failWith(programName, error);
    }
}

}  // namespace platform
