// The host's side of each extension point: what the extension main routine hands to the code that
// turns a command line into requests for the principal class and writes what it answers.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/base/FileUrl.h"
#include "platform/base/Object.h"
#include "platform/hosting/AtomicOutputFile.h"
#include "platform/hosting/BundleDescription.h"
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

// Prints "PROGRAM: SUBJECT: The file is corrupt. (NSCocoaErrorDomain error 259)" on stderr.
void reportError(std::string_view programName, std::string_view subject,
                 const std::system_error& error);
// Prints "PROGRAM: MESSAGE" and the usage line on stderr; returns exitUsage.
int reportUsageError(std::string_view programName, std::string_view message,
                     std::string_view usage);
// Prints "PROGRAM: SUBJECT: PROBLEM" on stderr; returns exitFailure.
int failWith(std::string_view programName, std::string_view subject, std::string_view problem);
// Prints the help text or the version on stdout; returns exitSuccess.
int showInformation(Information information, const ExtensionInvocation& invocation,
                    std::string_view usage, std::string_view helpText);

// Opens the output, then restricts the process to reading the document and its own resources
// and to putting the output in place: once the request is parsed, before any of the document is
// read. Reports a failure and answers false.
bool prepareRequest(const ExtensionInvocation& invocation, const Operands& operands,
                    const FileUrl& document, std::optional<AtomicOutputFile>& output);

}  // namespace platform
