#include "platform/sandbox/rules/SystemCallRules.h"

#include <linux/fs.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/base/FileDescriptor.h"
#include "platform/base/UniqueCPtr.h"
#include "platform/sandbox/ProcessTargetedCalls.h"
#include "platform/sandbox/SandboxError.h"
#include "platform/sandbox/SystemCallFilter.h"

// What the sandboxed process needs, and so keeps: opening, reading and listing files (Landlock
// decides which), mapping memory and loading libraries, threads with their futexes and signals,
// clocks and timers, its own resource limits, priority and scheduling, and writing through the
// descriptors it holds. The groups below are what it never needs, each with why it is denied.

namespace platform {
namespace {

using Filter = UniqueCPtr<void, seccomp_release>;

void check(int result, const char* operation) {
    if (result < 0) throwSandboxError(operation, -result);
}

// Calls newer than the installed kernel headers, by the numbers that every architecture but
// alpha, ia64 and mips shares for calls added since Linux 5.1.
#if defined(__alpha__) || defined(__ia64__) || defined(__mips__)
#error "the numbers of the newest calls below differ on this architecture"
#endif
constexpr int fchmodat2Call = 452;
constexpr int setxattratCall = 463;
constexpr int removexattratCall = 466;
constexpr int openTreeAttrCall = 467;
constexpr int fileSetattrCall = 469;

constexpr int deniedCalls[] = {
    // Sockets of every kind: no network, no local socket, no abstract name, whether the socket is
    // made afterwards or inherited. Output goes through write(2) on descriptors already held.
    SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
    SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(sendto), SCMP_SYS(sendmsg), SCMP_SYS(sendmmsg),
    SCMP_SYS(recvfrom), SCMP_SYS(recvmsg), SCMP_SYS(recvmmsg), SCMP_SYS(shutdown),
    SCMP_SYS(getsockopt), SCMP_SYS(setsockopt), SCMP_SYS(getsockname), SCMP_SYS(getpeername),
    // Starting a program.
    SCMP_SYS(execve), SCMP_SYS(execveat),
    // New processes: one would outlive the time limit and escape the end of its parent. Threads,
    // which die with the process, are allowed (clone below). setsid and setpgid would take the
    // process out of the group that ends with the run.
    SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(setsid), SCMP_SYS(setpgid),
    // io_uring performs file and socket operations where no filter sees them.
    SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register),
    // Other processes' memory and descriptors.
    SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(pidfd_getfd),
    // Changes to a file's metadata, which Landlock does not cover: the user's files would take
    // other permissions, owners, times or extended attributes.
    SCMP_SYS(chmod), SCMP_SYS(fchmod), SCMP_SYS(fchmodat), fchmodat2Call, SCMP_SYS(chown),
    SCMP_SYS(fchown), SCMP_SYS(lchown), SCMP_SYS(fchownat), SCMP_SYS(utime), SCMP_SYS(utimes),
    SCMP_SYS(utimensat), SCMP_SYS(futimesat), SCMP_SYS(setxattr), SCMP_SYS(lsetxattr),
    SCMP_SYS(fsetxattr), setxattratCall, SCMP_SYS(removexattr), SCMP_SYS(lremovexattr),
    SCMP_SYS(fremovexattr), removexattratCall, fileSetattrCall,
    // System V IPC: its objects are reached by key, outside the file system, so they would let the
    // process read and change other processes' shared memory, semaphores and message queues.
    SCMP_SYS(shmget), SCMP_SYS(shmat), SCMP_SYS(shmdt), SCMP_SYS(shmctl), SCMP_SYS(semget),
    SCMP_SYS(semop), SCMP_SYS(semtimedop), SCMP_SYS(semctl), SCMP_SYS(msgget), SCMP_SYS(msgsnd),
    SCMP_SYS(msgrcv), SCMP_SYS(msgctl),
    // Watching files: inotify and fanotify report names and accesses in the user's folders.
    SCMP_SYS(inotify_init), SCMP_SYS(inotify_init1), SCMP_SYS(inotify_add_watch),
    SCMP_SYS(inotify_rm_watch), SCMP_SYS(fanotify_init), SCMP_SYS(fanotify_mark),
    // New namespaces and mounts, which open paths of the kernel that are less exercised.
    SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(pivot_root),
    SCMP_SYS(chroot), SCMP_SYS(fsopen), SCMP_SYS(fsconfig), SCMP_SYS(fsmount), SCMP_SYS(fspick),
    SCMP_SYS(move_mount), SCMP_SYS(open_tree), openTreeAttrCall, SCMP_SYS(mount_setattr),
    // Interfaces that exploits of the kernel favour, and the user's key ring.
    SCMP_SYS(bpf), SCMP_SYS(userfaultfd), SCMP_SYS(perf_event_open), SCMP_SYS(keyctl),
    SCMP_SYS(add_key), SCMP_SYS(request_key),
    // What only root could do to the whole system, for a process that runs as root: modules,
    // another kernel, power, host and domain names, the kernel log, the clock, swap, quotas,
    // accounting, hardware ports, files by handle (past every path rule), and changes of identity
    // or capabilities.
    SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module), SCMP_SYS(kexec_load),
    SCMP_SYS(kexec_file_load), SCMP_SYS(reboot), SCMP_SYS(sethostname), SCMP_SYS(setdomainname),
    SCMP_SYS(syslog), SCMP_SYS(settimeofday), SCMP_SYS(clock_settime), SCMP_SYS(clock_adjtime),
    SCMP_SYS(adjtimex), SCMP_SYS(swapon), SCMP_SYS(swapoff), SCMP_SYS(quotactl),
    SCMP_SYS(quotactl_fd), SCMP_SYS(acct), SCMP_SYS(vhangup), SCMP_SYS(iopl), SCMP_SYS(ioperm),
    SCMP_SYS(open_by_handle_at), SCMP_SYS(setuid), SCMP_SYS(setgid), SCMP_SYS(setreuid),
    SCMP_SYS(setregid), SCMP_SYS(setresuid), SCMP_SYS(setresgid), SCMP_SYS(setfsuid),
    SCMP_SYS(setfsgid), SCMP_SYS(setgroups), SCMP_SYS(capset)};

// Changes of a file's attribute flags (as chattr makes them), metadata as above.
constexpr unsigned long attributeRequests[] = {FS_IOC_SETFLAGS, FS_IOC_FSSETXATTR};

constexpr std::uint64_t namespaceFlags[] = {CLONE_NEWNS,    CLONE_NEWUSER, CLONE_NEWPID,
                                            CLONE_NEWNET,   CLONE_NEWIPC,  CLONE_NEWUTS,
                                            CLONE_NEWCGROUP};

// A clone without these flags starts a new process. Threads share the address space and the
// thread group; the sanitizers' leak check stops the threads from a helper that shares only the
// address space, so sanitizer builds let that through as well.
constexpr std::uint64_t flagsOfAThread =
    filterAllowsTracing ? CLONE_THREAD | CLONE_VM : CLONE_THREAD;

// Reads the execution domain without changing it.
constexpr std::uint64_t personalityQuery = 0xffffffff;

// Comparisons of the argument that together match [first, last], one for each aligned block whose
// size is a power of two: libseccomp compares an argument once in a rule, so a range takes a rule
// for each block.
std::vector<scmp_arg_cmp> rangeOf(unsigned int argument, std::uint64_t first, std::uint64_t last) {
    std::vector<scmp_arg_cmp> blocks;
    while (first <= last && first != 0) {
        std::uint64_t size = first & (~first + 1);  // the largest block aligned at `first`
        while (size > last - first + 1) size >>= 1;
        blocks.push_back(SCMP_CMP(argument, SCMP_CMP_MASKED_EQ, ~(size - 1), first));
        first += size;
    }
    return blocks;
}

Filter deniedCallsFilter(std::optional<pid_t> self) {
    // Every call allowed unless denied below; a call in another architecture's numbering (int 0x80
    // or x32 on x86-64), which the rules below would not see, ends the process.
    Filter filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter) throwSandboxError("seccomp_init", ENOMEM);
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS),
          "seccomp_attr_set");
    const std::uint32_t deny = SCMP_ACT_ERRNO(EPERM);
    const auto add = [&](int call, unsigned int count, const scmp_arg_cmp* comparisons) {
        check(seccomp_rule_add_array(filter.get(), deny, call, count, comparisons),
              "seccomp_rule_add");
    };
    for (const int call : deniedCalls) add(call, 0, nullptr);
    // Tracing: another process's memory and registers. Landlock confines it to the sandbox where
    // the kernel has Landlock; sanitizer builds need it for their leak check at exit.
    if (!filterAllowsTracing) add(SCMP_SYS(ptrace), 0, nullptr);

    // Denied unless aimed at 0 or at the process's own id, which is above 0.
    if (self) {
        const auto own = static_cast<std::uint64_t>(*self);
        for (const ProcessTargetedCall& each : processTargetedCalls) {
            const scmp_arg_cmp beyondSelf = SCMP_CMP(each.target, SCMP_CMP_GT, own);
            add(each.call, 1, &beyondSelf);
            for (const scmp_arg_cmp& below : rangeOf(each.target, 1, own - 1))
                add(each.call, 1, &below);
            if (each.kind) {
                const scmp_arg_cmp otherKind =
                    SCMP_CMP(each.kind->argument, SCMP_CMP_NE, each.kind->value);
                add(each.call, 1, &otherKind);
            }
        }
    }

    // clone's flags are its first argument (on every architecture but s390). clone3 passes them
    // in memory that no filter can read, so it answers as an older kernel would, and the C
    // library falls back to clone.
    const scmp_arg_cmp newProcess = SCMP_A0(SCMP_CMP_MASKED_EQ, flagsOfAThread, 0);
    add(SCMP_SYS(clone), 1, &newProcess);
    for (const std::uint64_t flag : namespaceFlags) {
        const scmp_arg_cmp hasFlag = SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag);
        add(SCMP_SYS(clone), 1, &hasFlag);
    }
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0),
          "seccomp_rule_add");

    const scmp_arg_cmp changesDomain = SCMP_A0(SCMP_CMP_NE, personalityQuery);
    add(SCMP_SYS(personality), 1, &changesDomain);

    // Pushing characters into the input of the terminal the program was started from would have
    // the shell run them once the program ends. Requests are 32 bits wide.
    const scmp_arg_cmp typesIntoTerminal = SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffff, TIOCSTI);
    add(SCMP_SYS(ioctl), 1, &typesIntoTerminal);
    for (const unsigned long request : attributeRequests) {
        const scmp_arg_cmp changesAttributes = SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffff, request);
        add(SCMP_SYS(ioctl), 1, &changesAttributes);
    }
    return filter;
}

}  // namespace

std::vector<sock_filter> exportSystemCallFilter(std::optional<pid_t> self) {
    const Filter filter = deniedCallsFilter(self);
    const FileDescriptor memory(::memfd_create("filter", MFD_CLOEXEC));
    if (memory.get() < 0) throwSandboxError("memfd_create", errno);
    check(seccomp_export_bpf(filter.get(), memory.get()), "seccomp_export_bpf");
    struct stat status {};
    if (::fstat(memory.get(), &status) != 0) throwSandboxError("fstat", errno);
    std::vector<sock_filter> program(static_cast<std::size_t>(status.st_size) /
                                     sizeof(sock_filter));
    const auto size = static_cast<ssize_t>(program.size() * sizeof(sock_filter));
    if (::pread(memory.get(), program.data(), static_cast<std::size_t>(size), 0) != size)
        throwSandboxError("pread", EIO);
    return program;
}

std::uint32_t filteredArchitecture() { return seccomp_arch_native(); }

}  // namespace platform
