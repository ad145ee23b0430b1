// Running part of a program in a child process of its own, for at most a time limit: a child can
// give up rights (by entering the sandbox) and descriptors that its parent goes on holding.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/base/CocoaError.h"

namespace platform {

struct ChildEnd {
    enum class Way { exited, signalled, timedOut };
    Way way = Way::exited;
    int value = 0;  // the exit status, or the signal's number
    // What the child wrote on its standard error, in whole lines within bounds (LineRelay.h),
    // for the parent to pass on.
    std::string errorLines;
};

// Runs `body` in a forked child and waits at most `limit` for it to end; a child still running
// then is killed. The child exits with what `body` returns (1 for an exception) and never returns
// into the caller; it is killed as well should the caller die first. Its standard input is
// /dev/null and its standard error a pipe to the caller; it keeps the caller's standard output
// and every other descriptor that is not close-on-exec. It runs in a process group of its own,
// which ends with it: whatever it started is killed and waited for before this returns. Call it
// while no other thread runs, since only the calling thread goes on in the child.
ChildEnd runInChild(std::chrono::milliseconds limit, const std::function<int()>& body);

// The error of a child that did not exit by itself: it ran past `limit`, or a signal ended it.
PlatformError unfinishedError(const ChildEnd& end, std::chrono::milliseconds limit);

}  // namespace platform
