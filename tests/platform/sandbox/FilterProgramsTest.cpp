// The filter programs that the programs carry and write decide every call as the filter that
// libseccomp builds from the rules for the same process. Run over seccomp_data, not installed.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/fs.h>
#include <linux/ioprio.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "platform/sandbox/FixedSystemCallFilter.h"
#include "platform/sandbox/ProcessTargetedFilter.h"
#include "platform/sandbox/rules/SystemCallRules.h"
#include "support/SystemCallFilterRun.h"
#include "support/TestRows.h"

namespace {

using platform::fixedSystemCallFilter;
using testing_support::runFilters;

// The three answers the rows below expect: let the call run, fail it with EPERM, or kill the whole
// process.
constexpr std::uint32_t allowed = SECCOMP_RET_ALLOW;
constexpr std::uint32_t denied = SECCOMP_RET_ERRNO | EPERM;
constexpr std::uint32_t killed = SECCOMP_RET_KILL_PROCESS;

// What the programs install in a process with id `self`, in that order.
class InstalledFilters {
  public:
    // processTargeted_ is declared before programs_, so the vector is built before the second span
    // is made from it; the fixed program comes first in programs_.
    explicit InstalledFilters(pid_t self)
        : processTargeted_(
              platform::processTargetedFilter(fixedSystemCallFilter.architecture, self)),
          programs_{fixedSystemCallFilter.program, processTargeted_} {}

    // runFilters runs both programs over the one call, in the order programs_ holds them, and
    // returns the result that is compared with libseccomp's single program.
    std::uint32_t decide(const seccomp_data& call) const { return runFilters(programs_, call); }

  private:
    std::vector<sock_filter> processTargeted_;
    // The spans own nothing: one views the fixed program's instructions, the other views
    // processTargeted_.
    std::span<const sock_filter> programs_[2];
};

// Wraps a single program in a one-element array, so libseccomp's reference filter is run by the
// same runner as the installed pair.
std::uint32_t decideAlone(std::span<const sock_filter> program, const seccomp_data& call) {
    const std::span<const sock_filter> programs[] = {program};
    return runFilters(programs, call);
}

// Value-initialised, so the instruction pointer and arguments three to six are zero; only the
// first two arguments vary, and both default to 0.
seccomp_data callOf(std::uint32_t architecture, int number, std::uint64_t first = 0,
                    std::uint64_t second = 0) {
    seccomp_data call{};
    call.arch = architecture;
    call.nr = number;
    call.args[0] = first;
    call.args[1] = second;
    return call;
}

// With no process id, libseccomp's export must be the fixed program instruction for instruction;
// each field is compared on its own because sock_filter has no equality operator.
TEST(FilterPrograms, FixedOneIsLibseccompsExport) {
    const std::vector<sock_filter> exported = platform::exportSystemCallFilter(std::nullopt);
    ASSERT_EQ(exported.size(), fixedSystemCallFilter.program.size());
    for (std::size_t at = 0; at < exported.size(); ++at) {
        const sock_filter& ours = fixedSystemCallFilter.program[at];
        const sock_filter& theirs = exported[at];
        EXPECT_TRUE(ours.code == theirs.code && ours.jt == theirs.jt && ours.jf == theirs.jf &&
                    ours.k == theirs.k)
            << "instruction " << at;
    }
    // The fixed program must also name the architecture the platform filters for, since
    // InstalledFilters builds the process-targeted program for it.
    EXPECT_EQ(fixedSystemCallFilter.architecture, platform::filteredArchitecture());
}

// A named id that the filters are built for as the process's own.
struct Process {
    const char* name;
    pid_t self;
};

std::ostream& operator<<(std::ostream& out, const Process& process) { return out << process.name; }

class FilterProgramsAt : public testing::TestWithParam<Process> {};

// Arguments that the rules compare: ids around the process's own and beyond 32 bits, the kinds of
// target, clone's flags, personality's query and ioctl's requests.
std::vector<std::uint64_t> argumentValues(pid_t self) {
    // own | 1 << 32 keeps the low 32 bits of the id and sets bit 32; for id 4242 that is
    // 0x100001092, which only a 64-bit comparison tells apart from the id itself.
    const auto own = static_cast<std::uint64_t>(self);
    return {0,
            1,
            own - 1,
            own,
            own + 1,
            own | 1ULL << 32,
            1ULL << 32,
            0x7fffffff,
            0xffffffff,
            ~0ULL,
            PRIO_PGRP,
            PRIO_USER,
            IOPRIO_WHO_PGRP,
            CLONE_THREAD,
            CLONE_THREAD | CLONE_VM,
            CLONE_VM | SIGCHLD,
            CLONE_THREAD | CLONE_NEWUSER,
            TIOCSTI,
            TIOCSTI | 1ULL << 32,
            FS_IOC_SETFLAGS};
}

// Compares the fixed program followed by the process-targeted one against libseccomp's export for
// the same id: 3 architectures × 512 numbers × 2 numberings × 3 values make 9216 calls, then 10
// calls × 20 × 20 argument pairs make 4000 more.
TEST_P(FilterProgramsAt, DecideAsLibseccomp) {
    const pid_t self = GetParam().self;
    const auto own = static_cast<std::uint64_t>(self);
    const std::vector<sock_filter> reference = platform::exportSystemCallFilter(self);
    const InstalledFilters installed(self);
    const std::uint32_t native = fixedSystemCallFilter.architecture;
    const std::uint32_t architectures[] = {native, AUDIT_ARCH_I386, AUDIT_ARCH_AARCH64};
    const std::vector<std::uint64_t> values = argumentValues(self);

    // Every call number, in the native, x32 and other numberings, with arguments the rules test.
    constexpr std::uint32_t x32Bit = 0x40000000;
    for (const std::uint32_t architecture : architectures) {
        for (std::uint32_t number = 0; number < 512; ++number) {
            // Bit 30 set is the x32 numbering on x86-64, so each number is also tried as an x32
            // call.
            for (const std::uint32_t call : {number, number | x32Bit}) {
                // The same value goes into both arguments: zero, the next id after the process's
                // own, and all bits set.
                for (const std::uint64_t value : {std::uint64_t{0}, own + 1, ~std::uint64_t{0}}) {
                    const seccomp_data data = callOf(architecture, call, value, value);
                    ASSERT_EQ(installed.decide(data), decideAlone(reference, data))
                        << "call " << call << " of " << architecture << " with " << value;
                }
            }
        }
    }
    // Each pair of values for the calls whose arguments the rules compare.
    const int comparedCalls[] = {SYS_prlimit64,          SYS_sched_setaffinity,
                                 SYS_sched_setscheduler, SYS_sched_setparam,
                                 SYS_sched_setattr,      SYS_setpriority,
                                 SYS_ioprio_set,         SYS_clone,
                                 SYS_personality,        SYS_ioctl};
    // Every ordered pair of values, so a rule on either argument meets each value the rules
    // compare.
    for (const int call : comparedCalls) {
        for (const std::uint64_t first : values) {
            for (const std::uint64_t second : values) {
                const seccomp_data data = callOf(native, call, first, second);
                ASSERT_EQ(installed.decide(data), decideAlone(reference, data))
                    << "call " << call << " with " << first << ", " << second;
            }
        }
    }
}

// What both decide, for the calls whose answer depends on the process.
TEST_P(FilterProgramsAt, LetAProcessAimOnlyAtItself) {
    const pid_t self = GetParam().self;
    const auto own = static_cast<std::uint64_t>(self);
    const InstalledFilters installed(self);
    const std::uint32_t native = fixedSystemCallFilter.architecture;
    struct Row {
        const char* what;
        seccomp_data call;
        std::uint32_t answer;
    };
    // Rows are checked against the installed filters only; DecideAsLibseccomp already ties those
    // to libseccomp.
    const Row rows[] = {
        {"prlimit64 on 0", callOf(native, SYS_prlimit64, 0), allowed},
        {"prlimit64 on itself", callOf(native, SYS_prlimit64, own), allowed},
        {"prlimit64 on the next id", callOf(native, SYS_prlimit64, own + 1), denied},
        {"prlimit64 on id 1", callOf(native, SYS_prlimit64, 1), self == 1 ? allowed : denied},
        {"prlimit64 on itself beyond 32 bits", callOf(native, SYS_prlimit64, own | 1ULL << 32),
         denied},
        {"setpriority on itself", callOf(native, SYS_setpriority, PRIO_PROCESS, own), allowed},
        {"setpriority on a user", callOf(native, SYS_setpriority, PRIO_USER, own), denied},
        {"ioprio_set on a group", callOf(native, SYS_ioprio_set, IOPRIO_WHO_PGRP, 0), denied},
#if defined(__x86_64__)
        {"socketcall in 32 bits", callOf(AUDIT_ARCH_I386, 102, 1), killed},
        {"socket in x32", callOf(native, 0x40000000 | SYS_socket), killed},
#endif
    };
    // Each row's label is printed when its answer differs.
    for (const Row& row : rows) EXPECT_EQ(installed.decide(row.call), row.answer) << row.what;
}

// 65536 has a single bit set, 0x3fffff has all 22 low bits set, and 4194304 is 0x400000, one above
// it with only bit 22 set.
INSTANTIATE_TEST_SUITE_P(Ids, FilterProgramsAt,
                         testing::Values(Process{"First", 1}, Process{"Second", 2},
                                         Process{"Ordinary", 4242}, Process{"PowerOfTwo", 65536},
                                         Process{"AllBitsBelowTheHighest", 0x3fffff},
                                         Process{"Highest", 4194304}),
                         testing_support::rowName<Process>);

}  // namespace
