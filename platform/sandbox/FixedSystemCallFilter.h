// The part of the system call filter that is the same for every process: libseccomp builds it from
// rules/SystemCallRules.cpp while the programs are built (rules/ExportSystemCallFilter.cpp writes
// it out), so that no process loads libseccomp or builds the filter again.
#pragma once

#include <linux/filter.h>

#include <cstdint>
#include <span>

namespace platform {

struct FixedSystemCallFilter {
    std::span<const sock_filter> program;
    std::uint32_t architecture;  // whose call numbers the program tests, as seccomp_data.arch
};

extern const FixedSystemCallFilter fixedSystemCallFilter;

}  // namespace platform
