/*
 * Writes a whole buffer to a descriptor without throwing, looping until every byte is written or a
 * write fails.
 */
#include "platform/base/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int writeAll(int fileDescriptor, const void* data, std::size_t size) noexcept {
    const auto* next = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fileDescriptor, next, size);
        if (written < 0) {
            // An interrupted write is retried with the same bytes.
            if (errno == EINTR) continue;
            return errno;
        }
        // A partial write moves on past what was written.
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace platform
