// The host's side of each extension point: what the extension main routine hands to the code that
// turns a command line into requests for the principal class and writes what it answers.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <variant>

#include "platform/base/FileUrl.h"
#include "platform/base/LoadableModule.h"
#include "platform/base/Object.h"
#include "platform/hosting/BundleDescription.h"
#include "platform/hosting/CheckedImage.h"
#include "platform/hosting/CommandLine.h"

namespace platform {

enum ExitStatus : int { exitSuccess = 0, exitFailure = 1, exitUsage = 2 };

struct ExtensionInvocation {
    std::string_view programName;
    std::span<const std::string_view> arguments;  // those after the program's name
    FileUrl resources;                            // the bundle's resource directory
    const BundleDescription& description;
};

// Runs the invocation's requests on the principal class; returns the exit status.
using ExtensionPointHost = int (*)(Object& principal, const ExtensionInvocation& invocation);

// The extension point "com.apple.quicklook.thumbnail": one thumbnail, written as a PNG image.
int hostThumbnailExtension(Object& principal, const ExtensionInvocation& invocation);
// The extension point "com.apple.quicklook.preview": the controller's view, written as a PNG image
// or a PDF or SVG document.
int hostPreviewExtension(Object& principal, const ExtensionInvocation& invocation);

// Prints "PROGRAM: MESSAGE" and the usage line on stderr; returns exitUsage.
int reportUsageError(std::string_view programName, std::string_view message,
                     std::string_view usage);
// Prints "PROGRAM: SUBJECT: PROBLEM" on stderr; returns exitFailure.
int failWith(std::string_view programName, std::string_view subject, std::string_view problem);
// Prints "PROGRAM: SUBJECT: The file is corrupt. (NSCocoaErrorDomain error 259)" on stderr;
// returns exitFailure.
int failWith(std::string_view programName, std::string_view subject,
             const std::system_error& error);
// Prints "PROGRAM: MODULE: The file could not be read: REASON. (NSCocoaErrorDomain error 256)" on
// stderr; returns exitFailure.
int failWith(std::string_view programName, const ModuleError& error);
// Prints on stdout the help text ("Usage: PROGRAM USAGE", `helpText`, then `exitStatusHelp`) or
// "PROGRAM VERSION"; returns exitSuccess. Every program says it so.
int showInformation(Information information, std::string_view programName, std::string_view version,
                    std::string_view usage, std::string_view helpText,
                    std::string_view exitStatusHelp);
// showInformation for an extension program, with the exit statuses that the hosts share.
int showInformation(Information information, const ExtensionInvocation& invocation,
                    std::string_view usage, std::string_view helpText);

// The flow both hosts share once the principal class is known to serve the extension point: the
// command line read by `parse`, then `serve` called with the command. Returns the exit status:
// `serve`'s, or that of the usage error, the help text or the version once printed.
template <typename Command, typename Serve>
int withCommand(const ExtensionInvocation& invocation,
                std::variant<Command, Information> (*parse)(std::span<const std::string_view>),
                std::string_view usage, std::string_view helpText, const Serve& serve) {
    std::optional<std::variant<Command, Information>> parsed;
    try {
        parsed.emplace(parse(invocation.arguments));
    } catch (const UsageError& error) {
        return reportUsageError(invocation.programName, error.what(), usage);
    }
    if (const auto* information = std::get_if<Information>(&*parsed)) {
        return showInformation(*information, invocation, usage, helpText);
    }
    return serve(std::get<Command>(*parsed));
}

// What a host does with its request in the restricted child: reads the document and writes what
// it makes to the open file `image`; reports its own failures and returns the exit status.
using RequestAnswer = std::function<int(int image)>;

// Serves one request, in the order that keeps the document's bytes away from every right worth
// having. The parent checks and opens OUTPUT before anything of the document is read, and then
// never reads the document itself. A child, once restricted to reading the document, the bundle's
// resources and what drawing loads (the sandbox), and holding no descriptor but the standard ones
// and `image`, runs `answer`, within the command line's time limit. Only then does the parent put
// what was made in OUTPUT's place, whole, once it is sealed and found to be within `limit`.
// Returns the exit status.
int serveRequest(const ExtensionInvocation& invocation, const Operands& operands,
                 std::string_view usage, const ImageLimit& limit, const RequestAnswer& answer);

// Runs `write`, which makes the output and writes it; a std::system_error it throws is reported
// against OUTPUT. Returns `write`'s exit status, or exitFailure.
int writeOutput(std::string_view programName, const Operands& operands,
                const std::function<int()>& write);

}  // namespace platform
