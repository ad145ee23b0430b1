// The child that reads a package: what it holds of its caller's descriptors, what it says on
// standard error, and that nothing it started outlives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/FileDescriptor.h"
#include "platform/hosting/LineRelay.h"
#include "platform/hosting/TimeLimitedChild.h"
#include "support/ChildProcess.h"
#include "support/TestRows.h"

namespace {

using platform::ChildEnd;
using platform::LineRelay;
using platform::runInChild;

struct RelayCase {
    const char* name;
    std::vector<std::string> writes;  // as the child wrote them, one read each
    std::string relayed;
};

std::ostream& operator<<(std::ostream& out, const RelayCase& c) { return out << c.name; }

class LineRelayTest : public testing::TestWithParam<RelayCase> {};

TEST_P(LineRelayTest, Relays) {
    LineRelay relay;
    for (const std::string& bytes : GetParam().writes) relay.take(bytes);
    EXPECT_EQ(relay.finish(), GetParam().relayed);
}

const std::string longLine(LineRelay::maxLineBytes + 10, 'a');
const std::string fullLine = std::string(999, 'b') + "\n";
const std::string fullLines = [] {
    std::string lines;
    while (lines.size() + fullLine.size() <= LineRelay::maxBytes) lines += fullLine;
    return lines;
}();

INSTANTIATE_TEST_SUITE_P(
    Lines, LineRelayTest,
    testing::Values(RelayCase{"WholeLines", {"one\ntwo\n"}, "one\ntwo\n"},
                    RelayCase{"ALineOverReads", {"o", "ne\ntw", "o\n"}, "one\ntwo\n"},
                    RelayCase{"ALastLineWithoutItsEnd", {"one\ntwo"}, "one\ntwo\n"},
                    RelayCase{"ALongLineCut",
                              {longLine + "\nnext\n"},
                              longLine.substr(0, LineRelay::maxLineBytes) + "\nnext\n"},
                    RelayCase{"NothingPastTheBound", {fullLines, fullLine, "short\n"}, fullLines},
                    RelayCase{
                        "BytesThatAreNoText", {"bad \xff byte\n"}, "bad \xef\xbf\xbd byte\n"}),
    testing_support::rowName<RelayCase>);

// The child as a caller that passed sockets as its standard descriptors starts it.
TEST(TimeLimitedChildTest, HoldsNoneOfTheCallersStandardInputAndError) {
    const auto result = testing_support::inChild([] {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 100;
        ::dup2(ends[0], STDIN_FILENO);
        ::dup2(ends[0], STDERR_FILENO);
        struct stat nullDevice {};
        ::stat("/dev/null", &nullDevice);
        const ChildEnd end = runInChild(std::chrono::seconds(60), [&] {
            struct stat input {};
            struct stat error {};
            if (::fstat(STDIN_FILENO, &input) != 0 || !S_ISCHR(input.st_mode) ||
                input.st_rdev != nullDevice.st_rdev) {
                return 1;
            }
            if (::fstat(STDERR_FILENO, &error) != 0 || !S_ISFIFO(error.st_mode)) return 2;
            const std::string said = "a line\nand another";
            return ::write(STDERR_FILENO, said.data(), said.size()) ==
                           static_cast<ssize_t>(said.size())
                       ? 0
                       : 3;
        });
        if (end.way != ChildEnd::Way::exited) return 10;
        if (end.errorLines != "a line\nand another\n") return 11;
        return end.value;
    });
    EXPECT_EQ(result, 0);
}

// Whatever else the body throws still ends the child with status 1 and a line that says what.
TEST(TimeLimitedChildTest, SaysWhatTheBodyThrew) {
    const ChildEnd end =
        runInChild(std::chrono::seconds(60), []() -> int { throw std::logic_error("no table"); });
    EXPECT_EQ(end.way, ChildEnd::Way::exited);
    EXPECT_EQ(end.value, 1);
    EXPECT_NE(end.errorLines.find(": no table\n"), std::string::npos) << end.errorLines;
}

struct LifetimeCase {
    const char* name;
    bool waits;  // the child waits, so that the time limit ends it
};

std::ostream& operator<<(std::ostream& out, const LifetimeCase& c) { return out << c.name; }

class ChildLifetimeTest : public testing::TestWithParam<LifetimeCase> {};

// A process that the child started, which would run on for ever, is gone when the run is over,
// whether the child finished or ran out of time.
TEST_P(ChildLifetimeTest, EndsAll) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const platform::FileDescriptor started(ends[0]);
    const platform::FileDescriptor told(ends[1]);
    // Only a child that waits for ever meets its limit, however slow the machine.
    const auto limit = GetParam().waits ? std::chrono::milliseconds(200) : std::chrono::minutes(1);
    const ChildEnd end = runInChild(limit, [&] {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            for (;;) ::pause();
        }
        if (::write(told.get(), &grandchild, sizeof grandchild) != sizeof grandchild) return 1;
        if (GetParam().waits) {
            for (;;) ::pause();
        }
        return 0;
    });
    pid_t grandchild = 0;
    ASSERT_EQ(::read(started.get(), &grandchild, sizeof grandchild), sizeof grandchild);
    EXPECT_EQ(end.way, GetParam().waits ? ChildEnd::Way::timedOut : ChildEnd::Way::exited);
    const bool gone = ::kill(grandchild, 0) != 0 && errno == ESRCH;
    EXPECT_TRUE(gone) << "process " << grandchild << " runs on";
    if (!gone) ::kill(grandchild, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, ChildLifetimeTest,
                         testing::Values(LifetimeCase{"Finished", false},
                                         LifetimeCase{"TimedOut", true}),
                         testing_support::rowName<LifetimeCase>);

}  // namespace
