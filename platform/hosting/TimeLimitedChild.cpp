#include "platform/hosting/TimeLimitedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <iostream>
#include <system_error>
#include <utility>

#include "platform/base/CocoaError.h"
#include "platform/base/FileDescriptor.h"
#include "platform/hosting/LineRelay.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Holds SIGCHLD back for the parent's lifetime of the child, so that the wait can take it through
// a descriptor of its own; a caller that ignores SIGCHLD (and so has its children reaped unseen)
// gets the default back.
class ChildSignalHeld {
  public:
    ChildSignalHeld() {
        ::sigemptyset(&held_);
        ::sigaddset(&held_, SIGCHLD);
        ::signal(SIGCHLD, SIG_DFL);
        if (::pthread_sigmask(SIG_BLOCK, &held_, &previous_) != 0) throwSystemError(errno);
        signals_ = FileDescriptor(::signalfd(-1, &held_, SFD_CLOEXEC | SFD_NONBLOCK));
        if (signals_.get() < 0) throwSystemError(errno);
    }
    ~ChildSignalHeld() { restore(); }
    ChildSignalHeld(const ChildSignalHeld&) = delete;
    ChildSignalHeld& operator=(const ChildSignalHeld&) = delete;

    void restore() const noexcept { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    int descriptor() const noexcept { return signals_.get(); }
    // Takes the signals that have come, so that the descriptor waits for the next.
    void clear() const noexcept {
        signalfd_siginfo taken{};
        while (::read(signals_.get(), &taken, sizeof taken) == sizeof taken) {
        }
    }

  private:
    sigset_t held_{};
    sigset_t previous_{};
    FileDescriptor signals_{-1};
};

// While the child runs, its orphaned descendants become this process's children instead of
// init's, so that they can be waited for; the caller's own setting returns afterwards.
class DescendantsAdopted {
  public:
    DescendantsAdopted() {
        ::prctl(PR_GET_CHILD_SUBREAPER, &previous_, 0, 0, 0);
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) throwSystemError(errno);
    }
    ~DescendantsAdopted() { ::prctl(PR_SET_CHILD_SUBREAPER, previous_, 0, 0, 0); }
    DescendantsAdopted(const DescendantsAdopted&) = delete;
    DescendantsAdopted& operator=(const DescendantsAdopted&) = delete;

  private:
    int previous_ = 0;
};

struct Pipe {
    FileDescriptor read{-1};
    FileDescriptor write{-1};
};

Pipe makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError(errno);
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// Standard input from /dev/null and standard error into `errors`: the child holds none of the
// caller's standard descriptors but its standard output.
bool takeStandardDescriptors(int errors) {
    const FileDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    return nothing.get() >= 0 && ::dup2(nothing.get(), STDIN_FILENO) == STDIN_FILENO &&
           ::dup2(errors, STDERR_FILENO) == STDERR_FILENO;
}

[[noreturn]] void runChild(const ChildSignalHeld& signals, pid_t parent, Pipe& errors,
                           const std::function<int()>& body) {
    signals.restore();
    // Not to run on, unbounded, after the parent that bounds it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != parent) ::_exit(1);
    // A group of its own, which the parent ends with the run, whatever the child started in it.
    if (::setpgid(0, 0) != 0 || !takeStandardDescriptors(errors.write.get())) ::_exit(1);
    ::close(signals.descriptor());
    ::close(errors.read.release());
    ::close(errors.write.release());
    int status = 1;
    try {
        status = body();
    } catch (const std::exception& error) {
        // The body reports what it expects; anything else still gets its line.
        std::cerr << program_invocation_short_name << ": " << error.what() << '\n';
    }
    // No exit handlers or destructors of the parent's objects: they are the parent's.
    ::_exit(status);
}

ChildEnd endOf(int status, std::string errorLines) {
    if (WIFSIGNALED(status)) {
        return {ChildEnd::Way::signalled, WTERMSIG(status), std::move(errorLines)};
    }
    return {ChildEnd::Way::exited, WEXITSTATUS(status), std::move(errorLines)};
}

// Relays what is there to read; false once the child's side is closed, or, for a descriptor that
// does not block, when nothing is there.
bool relayAvailable(int errors, LineRelay& relay) {
    std::array<char, 16 * 1024> bytes{};
    for (;;) {
        const ssize_t count = ::read(errors, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        relay.take(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
        return true;
    }
}

// Waits until the child has ended, left to be reaped, or the deadline has passed, relaying its
// standard error meanwhile; false at the deadline.
bool awaitEnd(pid_t child, Clock::time_point deadline, const ChildSignalHeld& signals, int errors,
              LineRelay& relay) {
    bool errorsOpen = true;
    for (;;) {
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 &&
            errno != EINTR) {
            throwSystemError(errno);
        }
        if (ended.si_pid == child) return true;
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) return false;
        std::array<pollfd, 2> waited{
            {{signals.descriptor(), POLLIN, 0}, {errorsOpen ? errors : -1, POLLIN, 0}}};
        if (::poll(waited.data(), waited.size(), static_cast<int>(remaining)) < 0 &&
            errno != EINTR) {
            throwSystemError(errno);
        }
        if (waited[0].revents != 0) signals.clear();
        if (waited[1].revents != 0) errorsOpen = relayAvailable(errors, relay);
    }
}

// Ends the child's process group, whatever runs in it, and waits until every process of it,
// adopted ones included, is gone; answers how the child ended. The group's id is the child's, which
// stays taken until the child is reaped, so the signal reaches no other group.
int endGroup(pid_t child) {
    ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    while (::waitpid(-child, nullptr, 0) > 0 || errno == EINTR) {
    }
    return status;
}

std::string secondsIn(std::chrono::milliseconds duration) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(),
                                   static_cast<double>(duration.count()) / 1000)
                         .ptr;
    return std::string(text.data(), end);
}

}  // namespace

ChildEnd runInChild(std::chrono::milliseconds limit, const std::function<int()>& body) {
    const ChildSignalHeld signals;
    const DescendantsAdopted adopted;
    Pipe errors = makePipe();
    const pid_t parent = ::getpid();
    const Clock::time_point deadline = Clock::now() + limit;
    const pid_t child = ::fork();
    if (child < 0) throwSystemError(errno);
    if (child == 0) runChild(signals, parent, errors, body);
    errors.write = FileDescriptor(-1);
    // As the child does itself, so that the group exists whichever of the two runs first.
    ::setpgid(child, child);

    LineRelay relay;
    const bool ended = awaitEnd(child, deadline, signals, errors.read.get(), relay);
    // Should the child have left its group, the timed-out child itself.
    if (!ended) ::kill(child, SIGKILL);
    const int status = endGroup(child);
    // Every writer is gone: what is left in the pipe is all there is.
    ::fcntl(errors.read.get(), F_SETFL, O_NONBLOCK);
    while (relayAvailable(errors.read.get(), relay)) {
    }
    if (!ended) return {ChildEnd::Way::timedOut, 0, relay.finish()};
    return endOf(status, relay.finish());
}

PlatformError unfinishedError(const ChildEnd& end, std::chrono::milliseconds limit) {
    if (end.way == ChildEnd::Way::timedOut) {
        return PlatformError(make_error_code(CocoaError::fileReadUnknown),
                             "reading took longer than " + secondsIn(limit) + " seconds");
    }
    return PlatformError(make_error_code(CocoaError::fileReadUnknown),
                         "reading ended by signal " + std::to_string(end.value));
}

}  // namespace platform
