// The app sandbox of the programs, on Linux through Landlock and a system call filter: once a
// request is parsed, the process that reads the document may read only the document, its own
// bundle and the system data that drawing loads (fonts and their configuration, MIME data,
// libraries and image loaders), may write only through what it already holds open, may start no
// program and may use no socket (SystemCallFilter.h).
#pragma once

#include <vector>

#include "platform/base/FileUrl.h"
#include "platform/sandbox/SystemCallFilter.h"

namespace platform {

struct SandboxAccess {
    // Read-only beneath each directory, or of each file; items that do not exist are left out.
    std::vector<FileUrl> readable;

    // What answering one request needs, for every program alike: the document, the bundle's
    // resources and the programs' modules besides the system data above. No directory may be
    // changed, the output's least of all: the request is answered into a descriptor that its parent
    // process puts in place, or printed.
    static SandboxAccess forRequest(const FileUrl& document, const FileUrl& resources);
};

// What entering the sandbox restricted: each part is `unavailable` where the kernel lacks it.
struct Confinement {
    Restriction fileAccess;   // Landlock
    Restriction systemCalls;  // the system call filter
};

// Restricts the calling process for the rest of its life, and every process it starts: no
// capabilities (Capabilities.h), file access to `access`, and the system calls. Landlock restricts
// the calling thread and the threads it starts afterwards, so call it before any other thread runs.
// Rights that the running kernel does not know are left out, and a part the kernel lacks
// altogether, silently; throws std::system_error when the kernel has a part but the restriction
// fails, so that no request runs less confined than intended.
Confinement enterSandbox(const SandboxAccess& access);

}  // namespace platform
