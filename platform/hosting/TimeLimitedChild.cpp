#include "platform/hosting/TimeLimitedChild.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/base/CocoaError.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Holds SIGCHLD back for the parent's lifetime of the child, so that the wait can take it with
// sigtimedwait; a caller that ignores SIGCHLD (and so has its children reaped unseen) gets the
// default back.
class ChildSignalHeld {
  public:
    ChildSignalHeld() {
        ::sigemptyset(&held_);
        ::sigaddset(&held_, SIGCHLD);
        ::signal(SIGCHLD, SIG_DFL);
        if (::pthread_sigmask(SIG_BLOCK, &held_, &previous_) != 0) throwSystemError(errno);
    }
    ~ChildSignalHeld() { restore(); }
    ChildSignalHeld(const ChildSignalHeld&) = delete;
    ChildSignalHeld& operator=(const ChildSignalHeld&) = delete;

    void restore() const noexcept { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    // Waits for SIGCHLD until the deadline; false once it has passed.
    bool awaitUntil(Clock::time_point deadline) const {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (remaining.count() <= 0) return false;
        const timespec timeout{static_cast<std::time_t>(remaining.count() / 1'000'000'000),
                               static_cast<long>(remaining.count() % 1'000'000'000)};
        if (::sigtimedwait(&held_, nullptr, &timeout) < 0 && errno != EAGAIN && errno != EINTR) {
            throwSystemError(errno);
        }
        return true;
    }

  private:
    sigset_t held_{};
    sigset_t previous_{};
};

[[noreturn]] void runChild(const ChildSignalHeld& signals, pid_t parent,
                           const std::function<int()>& body) {
    signals.restore();
    // Not to run on, unbounded, after the parent that bounds it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != parent) ::_exit(1);
    int status = 1;
    try {
        status = body();
    } catch (...) {
    }
    // No exit handlers or destructors of the parent's objects: they are the parent's.
    ::_exit(status);
}

ChildEnd endOf(int status) {
    if (WIFSIGNALED(status)) return {ChildEnd::Way::signalled, WTERMSIG(status)};
    return {ChildEnd::Way::exited, WEXITSTATUS(status)};
}

}  // namespace

ChildEnd runInChild(std::chrono::milliseconds limit, const std::function<int()>& body) {
    const ChildSignalHeld signals;
    const pid_t parent = ::getpid();
    const Clock::time_point deadline = Clock::now() + limit;
    const pid_t child = ::fork();
    if (child < 0) throwSystemError(errno);
    if (child == 0) runChild(signals, parent, body);

    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return endOf(status);
        if (ended < 0 && errno != EINTR) throwSystemError(errno);
        if (!signals.awaitUntil(deadline)) break;
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {ChildEnd::Way::timedOut};
}

}  // namespace platform
