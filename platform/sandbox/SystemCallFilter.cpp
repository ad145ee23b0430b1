#include "platform/sandbox/SystemCallFilter.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <vector>

#include "platform/sandbox/FixedSystemCallFilter.h"
#include "platform/sandbox/ProcessTargetedFilter.h"
#include "platform/sandbox/SandboxError.h"

namespace platform {
namespace {

// On every thread, those the libraries may have started included.
void install(std::span<const sock_filter> program) {
    // The kernel only reads the program.
    const sock_fprog filter{static_cast<unsigned short>(program.size()),
                            const_cast<sock_filter*>(program.data())};
    const long result =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter);
    // A positive result names a thread that could not take the filter.
    if (result != 0) throwSandboxError("seccomp_load", result > 0 ? ESRCH : errno);
}

}  // namespace

Restriction filterSystemCalls() {
    // A kernel built without seccomp does not know the request.
    if (::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0 && errno == EINVAL) {
        return Restriction::unavailable;
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) throwSandboxError("seccomp_load", errno);
    install(fixedSystemCallFilter.program);
    install(processTargetedFilter(fixedSystemCallFilter.architecture, ::getpid()));
    return Restriction::enforced;
}

}  // namespace platform
