// Runs code and programs in child processes, so that what a test does to a process (a sandbox, a
// system call filter) never reaches the test runner itself.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Runs `body` in a forked child and returns what it returned (0 to 255), or -1 when the child
// ended otherwise (a signal, an exception).
int inChild(const std::function<int()>& body);

// From now on this process, and every program it starts, sees a kernel without Landlock: its
// system calls fail with ENOSYS. Only for a child.
void hideLandlock();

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

}  // namespace testing_support
