#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/CocoaError.h"
#include "platform/base/FileDescriptor.h"

namespace platform {
namespace {

[[noreturn]] void throwFromErrno() { throwCocoaError(cocoaErrorFromErrno(errno)); }

// No file name holds a NUL byte; the kernel would see only the part before it, another item.
bool holdsNul(const FileUrl& url) { return url.path().find('\0') != std::string::npos; }

}  // namespace

std::optional<std::int64_t> fileSize(const FileUrl& url) {
    if (holdsNul(url)) throwCocoaError(CocoaError::fileReadNoSuchFile);
    struct stat status {};
    if (::stat(url.path().c_str(), &status) != 0) throwFromErrno();
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

ByteBuffer readFile(const FileUrl& url, std::int64_t atMost) {
    if (holdsNul(url)) throwCocoaError(CocoaError::fileReadNoSuchFile);
    // O_NONBLOCK: if the item was swapped for a FIFO since its size was asked, opening it must
    // not wait for a writer.
    FileDescriptor file(::open(url.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) throwFromErrno();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throwFromErrno();
    if (!S_ISREG(status.st_mode)) throwCocoaError(CocoaError::fileReadUnknown);

    const auto capacity = static_cast<std::size_t>(atMost > 0 ? atMost : 0);
    ByteBuffer buffer(capacity);
    std::size_t filled = 0;
    while (filled < capacity) {
        const ssize_t count = ::read(file.get(), buffer.data() + filled, capacity - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFromErrno();
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    buffer.setSize(filled);
    return buffer;
}

bool fileExists(const FileUrl& url) {
    struct stat status {};
    return !holdsNul(url) && ::stat(url.path().c_str(), &status) == 0;
}

}  // namespace platform
