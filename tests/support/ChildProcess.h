// Runs code and programs in child processes, so that what a test does to a process (a sandbox, a
// system call filter) never reaches the test runner itself.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// How a child ended: the status it exited with, or the signal that ended it.
struct ChildEnding {
    int status = -1;  // -1 when a signal ended the child
    int signal = 0;   // 0 when the child exited

    bool operator==(const ChildEnding&) const = default;
    // Against a number, the exit status: a child that a signal ended equals none.
    bool operator==(int exitStatus) const { return signal == 0 && status == exitStatus; }
};

ChildEnding endedBySignal(int signal);
void PrintTo(const ChildEnding& ending, std::ostream* out);

// Runs `body` in a forked child and answers how it ended: the status `body` returned (0 to 255),
// 255 when it threw (what it threw is on standard error), or the signal that ended it.
ChildEnding inChild(const std::function<int()>& body);

// From now on this process, and every program it starts, sees a kernel without the system calls
// numbered `first` to `last`: they fail with ENOSYS. Only for a child.
void hideSystemCalls(long first, long last);
// The same for Landlock's system calls.
void hideLandlock();
// From now on this process, and every program it starts, sees a kernel without seccomp: asking
// for the mode or setting a filter fails with EINVAL, the seccomp call with ENOSYS. Only for a
// child.
void hideSystemCallFilters();
// From now on `call` fails with `error` in this process and every program it starts. Only for a
// child.
void refuseSystemCall(long call, int error);
// From now on this process, and every program it starts, sees file systems that make no unnamed
// files: opening with O_TMPFILE fails with EOPNOTSUPP. Only for a child.
void refuseUnnamedFiles();

// Gives this process mounts of its own, as root or, where a user may not have them, as the root of
// a user namespace; nothing it mounts reaches the rest of the system. False when the kernel allows
// neither. Only for a child.
bool enterMountNamespace();

// From now on this process reads, lists and searches only where permission bits allow, even as
// root (it gives up the capabilities that override them). Only for a child.
void obeyPermissionBits();

struct ProgramRun {
    int status = -1;     // the exit status, or -1 when the program did not exit normally
    std::string output;  // standard output and standard error together
};

enum class Landlock { present, hidden };

// Runs `program` in `workingDirectory`, or in this process's own when that is empty.
ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      Landlock landlock = Landlock::present,
                      const std::filesystem::path& workingDirectory = {});
// Runs `program` after `prepare` has changed the kernel that its process sees (hideLandlock,
// hideSystemCallFilters, refuseSystemCall).
ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::function<void()>& prepare);

// A run in which the first process that the program starts was held: stopped before it ran any
// code of its own, and kept stopped until it was killed.
struct HeldRun {
    ProgramRun run;
    bool held = false;  // false when the program ended without starting a process
};

// Runs the program; once it has started a process, holds that process and calls `meanwhile` with
// the ids of the program and of the held process; then waits until the held process is gone,
// killed by the program or by `meanwhile`, and until the program ends.
HeldRun runProgramHoldingItsChild(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  const std::function<void(pid_t program, pid_t held)>& meanwhile);
// Lets the held process go on from where it was held, no longer traced. Only from `meanwhile`.
void releaseHeld(pid_t held);

}  // namespace testing_support
