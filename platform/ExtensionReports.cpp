// What the programs say on stderr: one line per failure, in the form scripts can match.
#include <iostream>

#include "platform/CocoaError.h"
#include "platform/ExtensionPoint.h"

namespace platform {

void reportError(std::string_view programName, std::string_view subject,
                 const std::system_error& error) {
    std::cerr << programName << ": " << subject << ": " << describe(error) << "\n";
}

int reportUsageError(std::string_view programName, std::string_view message,
                     std::string_view usage) {
    std::cerr << programName << ": " << message << "\nUsage: " << programName << " " << usage
              << "\nTry '" << programName << " --help'.\n";
    return exitUsage;
}

}  // namespace platform
