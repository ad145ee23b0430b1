// The capabilities of a process that reads untrusted data: none, whoever runs it.
#pragma once

namespace platform {

// Gives up every capability of the calling process for the rest of its life: the bounding set
// first, where the process may change it (it takes CAP_SETPCAP, which root has), then the ambient,
// inheritable, permitted and effective sets. A process run as root is then held to the permission
// bits of the files as any user is. Throws std::system_error when the kernel refuses.
void dropCapabilities();

}  // namespace platform
