// What the system call filter refuses and what it leaves. Every filtered case runs in a forked
// child, so the test runner itself stays unfiltered.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/klog.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/FileDescriptor.h"
#include "platform/sandbox/SystemCallFilter.h"
#include "support/ChildProcess.h"
#include "support/KernelFeatures.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::Restriction;
using testing_support::inChild;

// 0 when the call succeeded, else the error it set.
int refusal(bool succeeded) { return succeeded ? 0 : errno; }

// Runs `step` in a child whose system calls are filtered; `prepare` runs before the filter, as
// what a program holds from before it entered the sandbox.
testing_support::ChildEnding filtered(
    const std::function<int()>& step, const std::function<void()>& prepare = [] {}) {
    return inChild([&] {
        prepare();
        // The code 254 is returned when the filter is not enforced in the child. It does not match
        // any expected refusal, so the case fails instead of passing as if the step had run
        // unfiltered.
        if (platform::filterSystemCalls() != Restriction::enforced) return 254;
        return step();
    });
}

int socketRefusal(int domain, int type) {
    // The socket is closed again at once, so a successful case leaves no descriptor open in the
    // child.
    const int fd = ::socket(domain, type | SOCK_CLOEXEC, 0);
    const int result = refusal(fd >= 0);
    if (fd >= 0) ::close(fd);
    return result;
}

int socketPairRefusal() {
    int ends[2];
    // `result` is 0 only when `socketpair` filled both ends, so the ends are closed only in that
    // case.
    const int result = refusal(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    if (result == 0) {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    return result;
}

// `execl` returns only when it fails, so `errno` is always the refusal. If it succeeds, the child
// becomes /bin/true and ends the way that program does, which the unfiltered run expects to be 0.
int startRefusal() {
    ::execl("/bin/true", "true", nullptr);
    return errno;
}

int ioUringRefusal() {
    io_uring_params parameters{};
    // `io_uring_setup` is called through `syscall` with one entry and zeroed parameters. Any
    // non-negative result is a new ring descriptor, which is closed again.
    const long fd = ::syscall(SYS_io_uring_setup, 1, &parameters);
    const int result = refusal(fd >= 0);
    if (fd >= 0) ::close(static_cast<int>(fd));
    return result;
}

template <typename Address>
int connectRefusal(int fd, const Address& address) {
    // `sizeof address` is the size of the concrete type passed in, such as `sockaddr_un` or
    // `sockaddr_in`, not of `sockaddr`.
    return refusal(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
}

template <typename Address>
int sendRefusal(int fd, const Address& address) {
    // Success means exactly the one byte was sent.
    return refusal(
        ::sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 1);
}

// One system-call probe: `step` returns 0 on success or an error number, and `refusal` is compared
// with what the filtered run gives back.
struct Case {
    const char* what;
    std::function<int()> step;
    int refusal;  // the error expected under the filter, 0 when the step is allowed
};

// Each step first runs unfiltered and must give 0. This shows the call works on this machine, so a
// refusal under the filter comes from the filter.
void expectUnfilteredAndFiltered(const std::vector<Case>& cases) {
    for (const Case& each : cases) {
        EXPECT_EQ(inChild(each.step), 0) << each.what << ", unfiltered";
        EXPECT_EQ(filtered(each.step), each.refusal) << each.what;
    }
}

class SystemCallFilterTest : public testing::Test {
  protected:
    void SetUp() override {
        // The probe runs in a child so the runner is never filtered. Any result other than
        // enforced skips the test.
        if (inChild([] {
                return platform::filterSystemCalls() == Restriction::enforced ? 0 : 1;
            }) != 0) {
            GTEST_SKIP() << "this kernel has no seccomp";
        }
    }

    testing_support::TemporaryDirectory directory_;
};

TEST_F(SystemCallFilterTest, MakesNoSocketAndStartsNoProgram) {
    expectUnfilteredAndFiltered({
        {"make a local stream socket", [] { return socketRefusal(AF_UNIX, SOCK_STREAM); }, EPERM},
        {"make a local datagram socket", [] { return socketRefusal(AF_UNIX, SOCK_DGRAM); }, EPERM},
        {"make a TCP socket", [] { return socketRefusal(AF_INET, SOCK_STREAM); }, EPERM},
        {"make a UDP socket", [] { return socketRefusal(AF_INET6, SOCK_DGRAM); }, EPERM},
        {"make a netlink socket", [] { return socketRefusal(AF_NETLINK, SOCK_RAW); }, EPERM},
        {"make a socket pair", socketPairRefusal, EPERM},
        {"start a program", startRefusal, EPERM},
    });
}

TEST_F(SystemCallFilterTest, UsesNoSocketMadeBefore) {
    // A local socket with a name in the file system, and a UDP port, that the test runner holds.
    const std::string name = (directory_.path() / "socket").string();
    const platform::FileDescriptor local(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un pathname{};
    pathname.sun_family = AF_UNIX;
    // At most `sizeof sun_path - 1` bytes are copied into the zeroed structure, so the path always
    // stays NUL-terminated.
    name.copy(pathname.sun_path, sizeof pathname.sun_path - 1);
    ASSERT_EQ(::bind(local.get(), reinterpret_cast<sockaddr*>(&pathname), sizeof pathname), 0);
    // Listening lets the unfiltered connect succeed, so the filtered refusal is the only
    // difference.
    ASSERT_EQ(::listen(local.get(), 8), 0);

    const platform::FileDescriptor udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in port{};
    port.sin_family = AF_INET;
    // The loopback address with port 0 lets the kernel pick a free port. `getsockname` below reads
    // that port back into `port`, so `sendto` has a real destination.
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof port;
    ASSERT_EQ(::bind(udp.get(), reinterpret_cast<sockaddr*>(&port), sizeof port), 0);
    ASSERT_EQ(::getsockname(udp.get(), reinterpret_cast<sockaddr*>(&port), &length), 0);

    // The child's sockets are made before the filter, as if inherited.
    int stream = -1;
    // These are set by `makeSockets` inside each child, after the fork. Each child sees its own
    // values, and the runner's copies stay -1.
    int datagram = -1;
    const auto makeSockets = [&] {
        stream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    };
    const std::vector<Case> cases{
        {"connect to a named local socket", [&] { return connectRefusal(stream, pathname); },
         EPERM},
        {"send a UDP datagram", [&] { return sendRefusal(datagram, port); }, EPERM},
        {"bind a UDP port",
         [&] {
             // The copy keeps the loopback address, and port 0 asks for any free port. Each case
             // runs in a fresh child with a fresh unbound socket, so an earlier case's send does
             // not interfere.
             sockaddr_in any = port;
             any.sin_port = 0;
             return refusal(::bind(datagram, reinterpret_cast<const sockaddr*>(&any), sizeof any) ==
                            0);
         },
         EPERM},
    };
    // `expectUnfilteredAndFiltered` cannot be used here, because the unfiltered run also needs
    // `makeSockets` before the step.
    for (const Case& each : cases) {
        EXPECT_EQ(inChild([&] {
                      makeSockets();
                      return each.step();
                  }),
                  0)
            << each.what << ", unfiltered";
        // `makeSockets` is passed as `prepare`, so the sockets exist before the filter is
        // installed.
        EXPECT_EQ(filtered(each.step, makeSockets), each.refusal) << each.what;
    }
}

TEST_F(SystemCallFilterTest, RefusesTheKernelInterfacesThatAttacksUse) {
    const std::vector<Case> cases{
        {"set up io_uring", ioUringRefusal, EPERM},
        {"read another process's memory",
         [] {
             char source = 'x';
             char target = 0;
             const iovec local{&target, 1};
             const iovec remote{&source, 1};
             // Success means exactly one byte was read from the runner, which is this child's
             // parent.
             return refusal(::process_vm_readv(::getppid(), &local, 1, &remote, 1, 0) == 1);
         },
         EPERM},
        {"make a user namespace", [] { return refusal(::unshare(CLONE_NEWUSER) == 0); }, EPERM},
        {"make a mount namespace", [] { return refusal(::unshare(CLONE_NEWNS) == 0); }, EPERM},
        {"start a process in a new namespace",
         [] {
             // A raw `clone` with `CLONE_NEWUSER`. If it gets through, the new process exits at
             // once, and only the parent's result is judged.
             const long child = ::syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, 0, 0, 0, 0);
             if (child == 0) ::_exit(0);
             return refusal(child > 0);
         },
         EPERM},
        {"clone with its flags out of sight",
         [] { return refusal(::syscall(SYS_clone3, 0, 0) == 0); }, ENOSYS},
        {"use BPF", [] { return refusal(::syscall(SYS_bpf, 0, nullptr, 0) == 0); }, EPERM},
        {"handle page faults", [] { return refusal(::syscall(SYS_userfaultfd, 0) >= 0); }, EPERM},
        {"open a performance counter",
         [] { return refusal(::syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0) >= 0); }, EPERM},
        {"use the key ring", [] { return refusal(::syscall(SYS_keyctl, 0, 0) >= 0); }, EPERM},
        {"change the execution domain",
         [] { return refusal(::personality(ADDR_NO_RANDOMIZE) != -1); }, EPERM},
        {"type into the terminal",
         [] {
             const char input = 'x';
             // `TIOCSTI` would push a byte into the terminal's input queue.
             return refusal(::ioctl(STDIN_FILENO, TIOCSTI, &input) == 0);
         },
         EPERM},
        {"trace", [] { return refusal(::ptrace(PTRACE_PEEKUSER, ::getppid(), 0, 0) != -1); },
         platform::filterAllowsTracing ? ESRCH : EPERM},
    };
    for (const Case& each : cases) EXPECT_EQ(filtered(each.step), each.refusal) << each.what;
}

TEST_F(SystemCallFilterTest, ReadsFilesLoadsModulesAndStartsThreads) {
    const std::filesystem::path file = directory_.write("book.json", "{}");
    const std::vector<Case> cases{
        {"read a file",
         [&] {
             const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
             char contents[2] = {};
             // The read passes only if both bytes arrive and the first is the '{' written above.
             const bool read = fd >= 0 && ::read(fd, contents, 2) == 2 && contents[0] == '{';
             if (fd >= 0) ::close(fd);
             return refusal(read);
         },
         0},
        {"load a module",
         [] {
             // Return codes 1 (open failed) and 2 (symbol missing or wrong answer) tell the
             // failures apart, and neither equals the expected 0.
             void* module = ::dlopen(KESTRIN_LOADABLE_MODULE, RTLD_NOW | RTLD_LOCAL);
             if (module == nullptr) return 1;
             const auto answer =
                 reinterpret_cast<int (*)()>(::dlsym(module, "loadableModuleAnswer"));
             const int result = answer != nullptr && answer() == 42 ? 0 : 2;
             ::dlclose(module);
             return result;
         },
         0},
        {"start a thread",
         [] {
             int answer = 0;
             // This passes only if the filter lets thread creation through, while the
             // process-starting `clone` cases in other tests are refused.
             std::thread([&] { answer = 42; }).join();
             return answer == 42 ? 0 : 1;
         },
         0},
        {"write into memory of its own",
         [] {
             // An anonymous in-memory file. Writing three bytes to it is the whole check.
             const int fd = ::memfd_create("image", MFD_CLOEXEC);
             const bool written = fd >= 0 && ::write(fd, "png", 3) == 3;
             if (fd >= 0) ::close(fd);
             return refusal(written);
         },
         0},
        {"change its own limits and priority",
         [] {
             rlimit limit{};
             // Both pid 0 and `getpid()` name this process. The limit and priority are set back to
             // the values just read, so nothing changes.
             return refusal(::prlimit(0, RLIMIT_NOFILE, nullptr, &limit) == 0 &&
                            ::prlimit(::getpid(), RLIMIT_NOFILE, &limit, nullptr) == 0 &&
                            ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0)) == 0);
         },
         0},
        {"ask for the execution domain", [] { return refusal(::personality(0xffffffff) != -1); },
         0},
    };
    for (const Case& each : cases) EXPECT_EQ(filtered(each.step), each.refusal) << each.what;
}

// `start` is a call that starts a process.
int startRefusal(const std::function<long()>& start) {
    // The new process exits at once. The parent waits for it so no zombie is left, and only
    // whether a process was started is judged.
    const long child = start();
    if (child == 0) ::_exit(0);
    if (child > 0) ::waitpid(static_cast<pid_t>(child), nullptr, 0);
    return refusal(child > 0);
}

// The runner's own settings, given back to it unchanged.
int limitRefusal(pid_t process) {
    rlimit limit{};
    // This only reads the runner's CPU limit, so it changes nothing even when unfiltered.
    return refusal(::prlimit(process, RLIMIT_CPU, nullptr, &limit) == 0);
}

int affinityRefusal(pid_t process) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The mask just read is written back, so the runner's affinity ends as it was.
    return refusal(::sched_getaffinity(process, sizeof cpus, &cpus) == 0 &&
                   ::sched_setaffinity(process, sizeof cpus, &cpus) == 0);
}

int schedulerRefusal(pid_t process) {
    sched_param parameters{};
    const int policy = ::sched_getscheduler(process);
    // The policy and parameters read are set again unchanged. A failed `sched_getscheduler`
    // returns -1, which `sched_setscheduler` then refuses.
    return refusal(::sched_getparam(process, &parameters) == 0 &&
                   ::sched_setscheduler(process, policy, &parameters) == 0);
}

int priorityRefusal(pid_t process) {
    // `getpriority` may rightly return -1, so a cleared `errno` is the only sign that it
    // succeeded.
    errno = 0;
    const int priority = ::getpriority(PRIO_PROCESS, static_cast<id_t>(process));
    return refusal(errno == 0 &&
                   ::setpriority(PRIO_PROCESS, static_cast<id_t>(process), priority) == 0);
}

int ioPriorityRefusal(pid_t process) {
    constexpr int whoProcess = 1;  // IOPRIO_WHO_PROCESS
    const long priority = ::syscall(SYS_ioprio_get, whoProcess, process);
    // A negative result means the read failed, and the write is then skipped. Otherwise the same
    // I/O priority is set back.
    return refusal(priority >= 0 && ::syscall(SYS_ioprio_set, whoProcess, process, priority) == 0);
}

// What a hijacked reader could turn on the user beyond the files it may read: each is refused,
// and each works without the filter. Another process is the test runner, whose settings are set to
// what they were.
TEST_F(SystemCallFilterTest, LeavesTheUsersFilesAndProcessesAlone) {
    const std::filesystem::path file = directory_.write("secret", "secret");
    const std::string path = file.string();
    ::chmod(path.c_str(), 0600);
    // A shared memory segment owned by the runner. Its id stays valid in every child, and it is
    // removed once all cases are done.
    const int segment = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE(segment, 0);
    // Taken before any fork, so in every child this names the runner, not the child itself.
    const pid_t runner = ::getpid();
    const std::vector<Case> cases{
        {"chmod", [&] { return refusal(::chmod(path.c_str(), 0600) == 0); }, EPERM},
        {"fchmodat2",
         [&] {
             // The call is made by number through `syscall`, and it changes the mode to the 0600
             // it already has.
             constexpr long fchmodat2 = 452;
             return refusal(::syscall(fchmodat2, AT_FDCWD, path.c_str(), 0600, 0) == 0);
         },
         EPERM},
        {"chown", [&] { return refusal(::chown(path.c_str(), ::getuid(), ::getgid()) == 0); },
         EPERM},
        {"utimensat", [&] { return refusal(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0); },
         EPERM},
        {"setxattr and removexattr",
         [&] {
             // The attribute is removed again right after being set, so the file ends as it began.
             return refusal(::setxattr(path.c_str(), "user.kestrin", "x", 1, 0) == 0 &&
                            ::removexattr(path.c_str(), "user.kestrin") == 0);
         },
         EPERM},
        {"attach another process's shared memory",
         [&] {
             void* memory = ::shmat(segment, nullptr, SHM_RDONLY);
             // `shmat` reports failure as `(void*)-1`, not null.
             return refusal(memory != reinterpret_cast<void*>(-1) && ::shmdt(memory) == 0);
         },
         EPERM},
        {"make a message queue",
         [] {
             const int queue = ::msgget(IPC_PRIVATE, IPC_CREAT | 0600);
             // The queue is removed again so it does not outlive the child.
             return refusal(queue >= 0 && ::msgctl(queue, IPC_RMID, nullptr) == 0);
         },
         EPERM},
        {"watch a folder",
         [&] {
             const platform::FileDescriptor watch(::inotify_init1(IN_CLOEXEC));
             // `IN_ACCESS` on the test's own directory. The `FileDescriptor` closes the inotify
             // descriptor when the step returns.
             return refusal(
                 watch.get() >= 0 &&
                 ::inotify_add_watch(watch.get(), directory_.path().c_str(), IN_ACCESS) >= 0);
         },
         EPERM},
        {"limit another process", [&] { return limitRefusal(runner); }, EPERM},
        {"pin another process", [&] { return affinityRefusal(runner); }, EPERM},
        {"schedule another process", [&] { return schedulerRefusal(runner); }, EPERM},
        {"prioritise another process", [&] { return priorityRefusal(runner); }, EPERM},
        {"prioritise another process's I/O", [&] { return ioPriorityRefusal(runner); }, EPERM},
        {"start a process",
         [] { return startRefusal([] { return ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0); }); },
         EPERM},
        {"fork", [] { return startRefusal([] { return ::syscall(SYS_fork); }); }, EPERM},
    };
    expectUnfilteredAndFiltered(cases);
    ::shmctl(segment, IPC_RMID, nullptr);
}

// Calls that would reach other processes, or the whole system, even when they change nothing, so
// they run under the filter only; each changes nothing should it get through.
TEST_F(SystemCallFilterTest, RefusesWhatOnlyRootCouldDo) {
    // A user id the test expects to own no processes, so even a call that got through would change
    // no process.
    constexpr id_t unusedUser = 0x7ffffff0;
    const std::filesystem::path file = directory_.write("file", "");
    const std::vector<Case> cases{
        {"watch a file system", [] { return refusal(::fanotify_init(FAN_CLASS_NOTIF, 0) >= 0); },
         EPERM},
        {"prioritise every process of a user",
         [] { return refusal(::setpriority(PRIO_USER, unusedUser, 0) == 0); }, EPERM},
        {"vfork", [] { return refusal(::syscall(SYS_vfork) >= 0); }, EPERM},
        {"set the host name",
         [] {
             // To the name it has, should the call get through.
             std::array<char, 256> name{};
             // Reading one byte less than the zeroed buffer keeps the name NUL-terminated for
             // `strlen`.
             return refusal(::gethostname(name.data(), name.size() - 1) == 0 &&
                            ::sethostname(name.data(), std::strlen(name.data())) == 0);
         },
         EPERM},
        {"read the kernel log", [] { return refusal(::klogctl(10, nullptr, 0) >= 0); }, EPERM},
        {"set the clock",
         [] { return refusal(::syscall(SYS_settimeofday, nullptr, nullptr) == 0); }, EPERM},
        {"change user", [] { return refusal(::setresuid(-1, -1, -1) == 0); }, EPERM},
        {"change a file's attribute flags",
         [&] {
             const platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
             int flags = 0;
             ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags);
             // The flags read are written back as they were. If the read failed, `flags` stays 0.
             return refusal(::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0);
         },
         EPERM},
    };
    for (const Case& each : cases) EXPECT_EQ(filtered(each.step), each.refusal) << each.what;
}

#if defined(__x86_64__)
// A deny-list names calls by their 64-bit numbers; the same kernel may also take the 32-bit
// numbering (int 0x80) and the x32 one, where socket and execve have other numbers. The filter
// ends such a process with its own signal.
TEST_F(SystemCallFilterTest, Kills32BitCalls) {
    if (!testing_support::has32BitEntry()) {
        GTEST_SKIP() << "this kernel has no 32-bit system-call entry";
    }
    constexpr long socketcall32 = 102;  // socketcall in the 32-bit numbering
    const auto call32 = [] {
        long result = socketcall32;
        // `eax` holds the call number and receives the result. `ebx` = 1 selects the socket
        // operation, and `ecx` = 0 is a null pointer to its arguments.
        asm volatile("int $0x80" : "+a"(result) : "b"(1), "c"(0) : "memory");
        // Unfiltered, the kernel fails to read the arguments through the null pointer and returns
        // -EFAULT, which counts as success here.
        return result == -EFAULT ? 0 : 1;  // SYS_SOCKET with no arguments to read
    };
    EXPECT_EQ(inChild(call32), 0) << "unfiltered";
    // Filtered, the child must end by SIGSYS rather than return anything.
    EXPECT_EQ(filtered(call32), testing_support::endedBySignal(SIGSYS));
}

// The filter sees the number as called, x32 bit and all, whether or not the kernel serves x32.
TEST_F(SystemCallFilterTest, KillsX32Calls) {
    constexpr long x32Bit = 0x40000000;
    const auto callX32 = [] {
        // Only the filtered run is checked, since the kernel may not serve x32 at all.
        return refusal(::syscall(x32Bit | SYS_socket, AF_UNIX, SOCK_STREAM, 0) >= 0);
    };
    EXPECT_EQ(filtered(callX32), testing_support::endedBySignal(SIGSYS));
}
#endif

TEST(SystemCallFilterWithoutSeccompTest, LeavesEverythingAllowed) {
    const auto result = inChild([] {
        // The filter facility is hidden from this child first, so `filterSystemCalls` must report
        // it as unavailable and leave sockets working.
        testing_support::hideSystemCallFilters();
        if (platform::filterSystemCalls() != Restriction::unavailable) return 254;
        return socketRefusal(AF_UNIX, SOCK_STREAM);
    });
    // 0 means the socket was made, and 254 means the filter did not report itself as unavailable.
    EXPECT_EQ(result, 0);
}

}  // namespace
