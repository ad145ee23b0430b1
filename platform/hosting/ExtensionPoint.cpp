// What both hosts do alike: what they say (one line per failure on stderr, in the form scripts can
// match), and how a request is prepared.
#include <iostream>

#include "platform/base/CocoaError.h"
#include "platform/base/DisplayText.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/sandbox/Sandbox.h"

namespace platform {

void reportError(std::string_view programName, std::string_view subject,
                 const std::system_error& error) {
    std::cerr << programName << ": " << displayText(subject) << ": " << displayText(describe(error))
              << "\n";
}

int failWith(std::string_view programName, std::string_view subject, std::string_view problem) {
    std::cerr << programName << ": " << displayText(subject) << ": " << displayText(problem)
              << "\n";
    return exitFailure;
}

int showInformation(Information information, const ExtensionInvocation& invocation,
                    std::string_view usage, std::string_view helpText) {
    if (information == Information::help) {
        std::cout << "Usage: " << invocation.programName << " " << usage << "\n" << helpText;
    } else {
        std::cout << invocation.programName << " " << invocation.description.version << "\n";
    }
    return exitSuccess;
}

bool prepareRequest(const ExtensionInvocation& invocation, const Operands& operands,
                    const FileUrl& document, std::optional<AtomicOutputFile>& output) {
    try {
        output.emplace(FileUrl::fromPath(operands.output));
    } catch (const std::system_error& error) {
        reportError(invocation.programName, operands.output, error);
        return false;
    }
    try {
        enterSandbox(
            SandboxAccess::forRequest(document, invocation.resources, output->directory()));
    } catch (const std::system_error& error) {
        reportError(invocation.programName, operands.input, error);
        return false;
    }
    return true;
}

int reportUsageError(std::string_view programName, std::string_view message,
                     std::string_view usage) {
    std::cerr << programName << ": " << displayText(message) << "\nUsage: " << programName << " "
              << usage << "\nTry '" << programName << " --help'.\n";
    return exitUsage;
}

}  // namespace platform
