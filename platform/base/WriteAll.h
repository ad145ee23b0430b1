// Writing to an open file from library callbacks, which must not throw.
#pragma once

#include <cstddef>

namespace platform {

// Writes all `size` bytes, going on after interrupted and partial writes. Returns 0, or the errno
// value of the write that failed.
int writeAll(int fileDescriptor, const void* data, std::size_t size) noexcept;

}  // namespace platform
