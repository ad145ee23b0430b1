// The system call filter's rules, built with libseccomp and exported as the kernel's classic BPF.
// The programs are built with the rules that hold for every process (ExportSystemCallFilter.cpp)
// and add those that depend on the process's id when they enter the sandbox
// (ProcessTargetedFilter.h); the tests build the whole filter here to check both against it.
#pragma once

#include <linux/filter.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The filter as a program for the kernel. With `self`, it also holds the rules of
// ProcessTargetedCalls.h for the process with that id; without, it allows those calls.
std::vector<sock_filter> exportSystemCallFilter(std::optional<pid_t> self);

// The architecture whose numbering the rules use, as seccomp_data.arch names it.
std::uint32_t filteredArchitecture();

}  // namespace platform
