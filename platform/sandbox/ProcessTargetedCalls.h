// Calls aimed at a process by its id. On any process but itself they would hurt other processes
// of the user: a CPU limit gets one killed, past the scoping of signals; a low priority, an idle
// scheduler, one CPU or an idle I/O class starves it. The process itself is 0 or its own id, so
// these rules depend on the process and are written when it enters the sandbox.
#pragma once

#include <linux/ioprio.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cstdint>
#include <optional>

namespace platform {

// An argument of a call and a value it is compared with.
struct ArgumentValue {
    unsigned int argument;
    std::uint64_t value;
};

struct ProcessTargetedCall {
    int call;             // in the numbering of the architecture the programs are built for
    unsigned int target;  // the argument that holds the process's id
    // For calls that can also aim at a process group or a user: the argument that says so, and
    // the value that means "the process named by `target`".
    std::optional<ArgumentValue> kind;
};

inline constexpr ProcessTargetedCall processTargetedCalls[] = {
    {SYS_prlimit64, 0, std::nullopt},
    {SYS_sched_setaffinity, 0, std::nullopt},
    {SYS_sched_setscheduler, 0, std::nullopt},
    {SYS_sched_setparam, 0, std::nullopt},
    {SYS_sched_setattr, 0, std::nullopt},
    {SYS_setpriority, 1, ArgumentValue{0, PRIO_PROCESS}},
    {SYS_ioprio_set, 1, ArgumentValue{0, IOPRIO_WHO_PROCESS}},
};

}  // namespace platform
