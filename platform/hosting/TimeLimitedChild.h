// Running part of a program in a child process of its own, for at most a time limit: a child can
// give up rights (by entering the sandbox) and descriptors that its parent goes on holding.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

struct ChildEnd {
    enum class Way { exited, signalled, timedOut };
    Way way = Way::exited;
    int value = 0;  // the exit status, or the signal's number
};

// Runs `body` in a forked child and waits at most `limit` for it to end; a child still running
// then is killed. The child exits with what `body` returns (1 for an exception) and never returns
// into the caller; it is killed as well should the caller die first. Call it while no other thread
// runs, since only the calling thread goes on in the child.
ChildEnd runInChild(std::chrono::milliseconds limit, const std::function<int()>& body);

}  // namespace platform
