// The rules of the system call filter that depend on the process (ProcessTargetedCalls.h), as a
// small program for the kernel written when the process enters the sandbox. The kernel runs it
// beside the fixed filter and takes the stricter answer of the two.
#pragma once

#include <linux/filter.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace platform {

// Denies with EPERM each call of ProcessTargetedCalls.h that is aimed at anything but 0 or `self`,
// in the numbering of `architecture`; allows everything else, calls of other architectures
// included, which the fixed filter judges.
std::vector<sock_filter> processTargetedFilter(std::uint32_t architecture, pid_t self);

}  // namespace platform
