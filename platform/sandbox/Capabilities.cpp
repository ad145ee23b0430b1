#include "platform/sandbox/Capabilities.h"

#include <sys/capability.h>

#include <cerrno>

#include "platform/base/UniqueCPtr.h"
#include "platform/sandbox/SandboxError.h"

namespace platform {
namespace {

using CapabilitySet = UniqueCPtr<_cap_struct, cap_free>;

void dropBoundingSet() {
    for (cap_value_t capability = 0; capability < static_cast<cap_value_t>(cap_max_bits());
         ++capability) {
        if (cap_get_bound(capability) != 1) continue;
        if (cap_drop_bound(capability) == 0) continue;
        // Without CAP_SETPCAP the set stays as it is; it bounds only what a program started
        // later could gain, and no program is started (no_new_privs, the system call filter).
        if (errno == EPERM) return;
        throwSandboxError("cap_drop_bound", errno);
    }
}

}  // namespace

void dropCapabilities() {
    dropBoundingSet();
    // A kernel without ambient capabilities has none to clear.
    if (cap_reset_ambient() != 0 && errno != EINVAL) throwSandboxError("cap_reset_ambient", errno);
    const CapabilitySet none(cap_init());
    if (!none) throwSandboxError("cap_init", errno);
    if (cap_set_proc(none.get()) != 0) throwSandboxError("cap_set_proc", errno);
}

}  // namespace platform
