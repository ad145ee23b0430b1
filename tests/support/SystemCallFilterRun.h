// Runs the kernel's system call filters, classic BPF programs, over one call as the kernel does,
// so that tests can compare what two sets of filters decide without installing either.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>

#include <cstdint>
#include <span>

namespace testing_support {

// What `program` answers for `call` (SECCOMP_RET_...). Throws std::invalid_argument on an
// instruction the kernel would not take: a jump or load out of bounds, or running off the end.
std::uint32_t runFilter(std::span<const sock_filter> program, const seccomp_data& call);

// What filters installed one after the other answer together: the strictest action of any, and
// among equally strict ones the one installed last.
std::uint32_t runFilters(std::span<const std::span<const sock_filter>> programs,
                         const seccomp_data& call);

}  // namespace testing_support
