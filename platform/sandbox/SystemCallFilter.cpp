#include "platform/sandbox/SystemCallFilter.h"

#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "platform/base/UniqueCPtr.h"
#include "platform/sandbox/SandboxError.h"

namespace platform {
namespace {

using Filter = UniqueCPtr<void, seccomp_release>;

void check(int result, const char* operation) {
    if (result < 0) throwSandboxError(operation, -result);
}

constexpr int deniedCalls[] = {
    // Sockets of every kind: no network, no local socket, no abstract name, whether the socket is
    // made afterwards or inherited. Output goes through write(2) on descriptors already held.
    SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
    SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(sendto), SCMP_SYS(sendmsg), SCMP_SYS(sendmmsg),
    SCMP_SYS(recvfrom), SCMP_SYS(recvmsg), SCMP_SYS(recvmmsg), SCMP_SYS(shutdown),
    SCMP_SYS(getsockopt), SCMP_SYS(setsockopt), SCMP_SYS(getsockname), SCMP_SYS(getpeername),
    // Starting a program.
    SCMP_SYS(execve), SCMP_SYS(execveat),
    // io_uring performs file and socket operations where no filter sees them.
    SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register),
    // Other processes' memory and descriptors.
    SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(pidfd_getfd),
    // New namespaces and mounts, which open paths of the kernel that are less exercised.
    SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(pivot_root),
    SCMP_SYS(chroot), SCMP_SYS(fsopen), SCMP_SYS(fsconfig), SCMP_SYS(fsmount), SCMP_SYS(fspick),
    SCMP_SYS(move_mount), SCMP_SYS(open_tree), SCMP_SYS(mount_setattr),
    // Interfaces that exploits of the kernel favour, and the user's key ring.
    SCMP_SYS(bpf), SCMP_SYS(userfaultfd), SCMP_SYS(perf_event_open), SCMP_SYS(keyctl),
    SCMP_SYS(add_key), SCMP_SYS(request_key),
    // What only root could do to the whole system.
    SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module), SCMP_SYS(kexec_load),
    SCMP_SYS(kexec_file_load), SCMP_SYS(reboot)};

constexpr std::uint64_t namespaceFlags[] = {CLONE_NEWNS,    CLONE_NEWUSER, CLONE_NEWPID,
                                            CLONE_NEWNET,   CLONE_NEWIPC,  CLONE_NEWUTS,
                                            CLONE_NEWCGROUP};

// Reads the execution domain without changing it.
constexpr std::uint64_t personalityQuery = 0xffffffff;

Filter deniedCallsFilter() {
    // Every call allowed unless denied below; a call in another architecture's numbering (int 0x80
    // or x32 on x86-64), which the rules below would not see, ends the process.
    Filter filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter) throwSandboxError("seccomp_init", ENOMEM);
    // Every thread, those the libraries may have started included.
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1), "seccomp_attr_set");
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS),
          "seccomp_attr_set");
    // The kernel's own error when loading fails, not libseccomp's summary of it.
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_API_SYSRAWRC, 1), "seccomp_attr_set");
    const std::uint32_t deny = SCMP_ACT_ERRNO(EPERM);
    const auto add = [&](int call, unsigned int count, const scmp_arg_cmp* comparisons) {
        check(seccomp_rule_add_array(filter.get(), deny, call, count, comparisons),
              "seccomp_rule_add");
    };
    for (const int call : deniedCalls) add(call, 0, nullptr);
    // Tracing: another process's memory and registers. Landlock confines it to the sandbox where
    // the kernel has Landlock; sanitizer builds need it for their leak check at exit.
    if (!filterAllowsTracing) add(SCMP_SYS(ptrace), 0, nullptr);

    // clone's flags are its first argument (on every architecture but s390). clone3 passes them
    // in memory that no filter can read, so it answers as an older kernel would, and the C
    // library falls back to clone.
    for (const std::uint64_t flag : namespaceFlags) {
        const scmp_arg_cmp hasFlag = SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag);
        add(SCMP_SYS(clone), 1, &hasFlag);
    }
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0),
          "seccomp_rule_add");

    const scmp_arg_cmp changesDomain = SCMP_A0(SCMP_CMP_NE, personalityQuery);
    add(SCMP_SYS(personality), 1, &changesDomain);

    // Pushing characters into the input of the terminal the program was started from would have
    // the shell run them once the program ends. The request is 32 bits wide.
    const scmp_arg_cmp typesIntoTerminal = SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffff, TIOCSTI);
    add(SCMP_SYS(ioctl), 1, &typesIntoTerminal);
    return filter;
}

}  // namespace

Restriction filterSystemCalls() {
    // A kernel built without seccomp does not know the request.
    if (::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0 && errno == EINVAL) {
        return Restriction::unavailable;
    }
    const Filter filter = deniedCallsFilter();
    // libseccomp sets no_new_privs first, as an unprivileged process must.
    check(seccomp_load(filter.get()), "seccomp_load");
    return Restriction::enforced;
}

}  // namespace platform
