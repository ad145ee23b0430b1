#include "support/KernelFeatures.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "support/ChildProcess.h"

namespace testing_support {
namespace {

// A probe's answer, 0 to 254, from a child; a probe that the kernel ends (as a missing entry
// does, with SIGSEGV) answers 255.
int probe(int (*body)()) {
    const ChildEnding ending = inChild(body);
    return ending.signal == 0 ? ending.status : 255;
}

}  // namespace

bool has32BitEntry() {
#if defined(__x86_64__)
    static const bool present = probe([] {
                                    constexpr long getpid32 = 20;  // getpid in the 32-bit numbering
                                    // Ended by the signal, not by a sanitizer's report of it.
                                    ::signal(SIGSEGV, SIG_DFL);
                                    long result = getpid32;
                                    asm volatile("int $0x80" : "+a"(result) : : "memory");
                                    return result == ::getpid() ? 0 : 1;
                                }) == 0;
    return present;
#else
    return false;
#endif
}

int landlockAbi() {
    static const int abi = probe([] {
        const long version =
            ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        return static_cast<int>(std::clamp(version, 0L, 254L));
    });
    return abi == 255 ? 0 : abi;
}

bool hasOpenat2() {
    static const bool present =
        probe([] {
            open_how how{.flags = O_PATH | O_CLOEXEC, .mode = 0, .resolve = RESOLVE_BENEATH};
            const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
            return fd >= 0 ? 0 : 1;
        }) == 0;
    return present;
}

bool hasMountNamespaces() {
    static const bool present = probe([] { return enterMountNamespace() ? 0 : 1; }) == 0;
    return present;
}

}  // namespace testing_support
