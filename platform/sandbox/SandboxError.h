// The error of a step of entering the sandbox that the system refused.
#pragma once

#include <string>
#include <system_error>

#include "platform/base/CocoaError.h"

namespace platform {

// Throws CocoaError::fileReadUnknown with "OPERATION: the system's reason" as its detail.
[[noreturn]] inline void throwSandboxError(const char* operation, int errorNumber) {
    throwCocoaError(CocoaError::fileReadUnknown,
                    std::string(operation) + ": " + std::generic_category().message(errorNumber));
}

}  // namespace platform
