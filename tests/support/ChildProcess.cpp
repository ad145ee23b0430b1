/*
 * Runs code and programs in forked children and changes the kernel that such a child sees. inChild
 * runs a function in a forked child and reports how it ended. Both runProgram forms and
 * runProgramHoldingItsChild fork, point the child's standard output and error at one pipe, run a
 * preparation step and then exec. That step is where the seccomp filters built by
 * filterByCallNumber take effect, and where a process can also get a private mount namespace or
 * give up its permission overrides; these change only the calling process and what it later
 * starts. The program runners read the pipe to its end before reaping the program, and the holding
 * runner also traces the program until its first fork.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <vector>

namespace testing_support {
namespace {

ChildEnding endingOf(pid_t child) {
    int status = 0;
    // Waiting is retried when a signal interrupts it; any other failure throws.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFSIGNALED(status)) return endedBySignal(WTERMSIG(status));
    return {.status = WEXITSTATUS(status)};
}

int exitStatus(pid_t child) {
    const ChildEnding ending = endingOf(child);
    // A signal ending becomes -1, the value ProgramRun.status documents.
    return ending.signal == 0 ? ending.status : -1;
}

void installFilter(std::span<sock_filter> filter) {
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // No-new-privileges must be set first, or the kernel refuses a filter from a process without
    // CAP_SYS_ADMIN. A filter passes to children and across exec and cannot be removed, which is
    // why these helpers are only for children.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        throw std::runtime_error("cannot install the system call filter");
    }
}

// Installs a filter program that loads the system call's number, runs `decisions` and allows
// whatever they fall through.
void filterByCallNumber(std::initializer_list<sock_filter> decisions) {
    // With the call number loaded into the accumulator, each decision either returns or falls
    // through, and anything that falls through reaches the final allow.
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    filter.insert(filter.end(), decisions);
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    installFilter(filter);
}

}  // namespace

ChildEnding endedBySignal(int signal) { return {.status = -1, .signal = signal}; }

void PrintTo(const ChildEnding& ending, std::ostream* out) {
    if (ending.signal != 0) {
        *out << "ended by signal " << ending.signal << " (" << ::strsignal(ending.signal) << ")";
    } else {
        *out << "exited with " << ending.status;
    }
}

ChildEnding inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // 255 stays as the status when body throws.
        int result = 255;
        try {
            result = body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the child threw: %s\n", error.what());
        }
        // No exit handlers: they belong to the test runner.
        ::_exit(result);
    }
    return endingOf(child);
}

void refuseUnnamedFiles() {
    // The flags are openat's third argument; O_TMPFILE's own bit lies in their low word.
    constexpr std::uint32_t unnamedBit = O_TMPFILE & ~O_DIRECTORY;
    // A call other than openat jumps three ahead to the allow; openat without the bit skips one,
    // past the refusal.
    filterByCallNumber({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
    });
}

void hideSystemCalls(long first, long last) {
    // Below first jumps two ahead to the allow, and above last jumps one ahead to it; only calls
    // inside the range reach ENOSYS. With first 10 and last 12, call 11 fails while 9 and 13 pass.
    filterByCallNumber({
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<std::uint32_t>(first), 0, 2),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, static_cast<std::uint32_t>(last), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
    });
}

void hideLandlock() {
    // Landlock's system calls have the same numbers on every architecture that has them.
    hideSystemCalls(SYS_landlock_create_ruleset, SYS_landlock_restrict_self);
}

void hideSystemCallFilters() {
    // seccomp returns ENOSYS. For prctl, option PR_GET_SECCOMP jumps to the EINVAL return and
    // PR_SET_SECCOMP falls into it, while any other option, like any other call, jumps to the
    // allow.
    filterByCallNumber({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_seccomp, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_GET_SECCOMP, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
    });
}

void refuseSystemCall(long call, int error) {
    filterByCallNumber({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
    });
}

namespace {

bool writeFile(const char* file, const std::string& text) {
    std::ofstream stream(file);
    // Flushing before the test makes a rejected write to a /proc file show here, not when the
    // stream closes.
    return static_cast<bool>(stream << text << std::flush);
}

}  // namespace

bool enterMountNamespace() {
    // A plain unshare needs CAP_SYS_ADMIN. Otherwise a user namespace maps this user and group to
    // root inside it; setgroups must be denied before an unprivileged process may write gid_map.
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string user = std::to_string(::getuid());
        const std::string group = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", "0 " + user + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + group + " 1")) {
            return false;
        }
    }
    // Marking every mount private stops mounts made here from propagating to the parent's
    // namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

void obeyPermissionBits() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        throw std::runtime_error("cannot read the capabilities");
    }
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // Only the effective set loses the two capabilities; CAP_TO_INDEX picks which 32-bit word
        // of the version 3 data holds each.
        data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    }
    if (::syscall(SYS_capset, &header, data) != 0) {
        throw std::runtime_error("cannot give up capabilities");
    }
}

namespace {

// Starts the program with its standard output and error on a pipe; answers its id and the pipe's
// end to read.
pid_t startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::function<void()>& beforeExec, int& outputEnd) {
    int pipeEnds[2];
    // O_CLOEXEC closes the original pipe ends at exec, while the dup2 copies on standard output
    // and error stay open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        // This runs after the redirection, so anything the step writes to standard error lands in
        // the captured output.
        beforeExec();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    outputEnd = pipeEnds[0];
    return child;
}

std::string readToEnd(int fd) {
    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        // End of file and read errors both end the loop; only an interrupted read is retried.
        if (count <= 0) break;
        output.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return output;
}

// Lets the traced program run until it starts a process, which stays traced and stopped, and lets
// the program go on untraced. Answers the new process's id, or 0 when the program ended first.
pid_t awaitFirstChild(pid_t program) {
    int status = 0;
    // The first stop is the SIGSTOP the child raised after PTRACE_TRACEME, before exec.
    if (::waitpid(program, &status, 0) != program || !WIFSTOPPED(status)) return 0;
    ::ptrace(PTRACE_SETOPTIONS, program, nullptr, PTRACE_O_TRACEFORK | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, program, nullptr, nullptr);
    for (;;) {
        if (::waitpid(program, &status, __WALL) != program || !WIFSTOPPED(status)) return 0;
        // A fork event stop carries the event number in the bits above the SIGTRAP, so the whole
        // value is compared at once.
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_FORK << 8))) {
            unsigned long child = 0;
            ::ptrace(PTRACE_GETEVENTMSG, program, nullptr, &child);
            ::ptrace(PTRACE_DETACH, program, nullptr, nullptr);
            return static_cast<pid_t>(child);
        }
        // The stop after exec, or a signal the program is to get.
        const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ::ptrace(PTRACE_CONT, program, nullptr, reinterpret_cast<void*>(std::intptr_t{signal}));
    }
}

}  // namespace

HeldRun runProgramHoldingItsChild(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  const std::function<void(pid_t program, pid_t held)>& meanwhile) {
    int outputEnd = -1;
    const pid_t started = startProgram(
        program, arguments,
        [] {
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise(SIGSTOP);
        },
        outputEnd);
    HeldRun result;
    const pid_t held = awaitFirstChild(started);
    if (held > 0) {
        result.held = true;
        int status = 0;
        ::waitpid(held, &status, __WALL);  // stopped as it starts
        meanwhile(started, held);
        // The held process is never resumed here, so the loop ends when it is killed or released.
        // Only then can the pipe reach end of file, since the held process shares the write end.
        while (::waitpid(held, &status, __WALL) == held && WIFSTOPPED(status)) {
        }
    }
    // The output is read before the program is reaped, so a child blocked on a full pipe cannot
    // stall the wait.
    result.run.output = readToEnd(outputEnd);
    result.run.status = exitStatus(started);
    return result;
}

// A null data argument resumes the process with no signal.
void releaseHeld(pid_t held) { ::ptrace(PTRACE_DETACH, held, nullptr, nullptr); }

ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, Landlock landlock,
                      const std::filesystem::path& workingDirectory) {
    return runProgram(program, arguments, [&] {
        if (landlock == Landlock::hidden) hideLandlock();
        // A directory that cannot be entered also ends the child with 127, the same status as a
        // failed exec.
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
    });
}

ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::function<void()>& prepare) {
    int outputEnd = -1;
    const pid_t child = startProgram(
        program, arguments,
        [&] {
            try {
                prepare();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "cannot prepare the program's kernel: %s\n", error.what());
                ::_exit(126);
            }
        },
        outputEnd);
    ProgramRun run;
    // Reading to the end first, as above, keeps a program with much output from blocking before it
    // can exit.
    run.output = readToEnd(outputEnd);
    run.status = exitStatus(child);
    return run;
}

}  // namespace testing_support
