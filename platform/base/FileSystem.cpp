#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/base/CocoaError.h"

namespace platform {
namespace {

// No file name holds a NUL byte; the kernel would see only the part before it, another item.
bool holdsNul(const FileUrl& url) { return url.path().find('\0') != std::string::npos; }

constexpr int readFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK;

// `name` in `directory` as an O_PATH descriptor, which O_NOFOLLOW makes that of a link itself:
// a link fails with ELOOP, as openat2 reports it, and so does anything but a directory where one
// is wanted, with ENOTDIR.
FileDescriptor openPathWithoutLink(int directory, const std::string& name, bool wantDirectory) {
    FileDescriptor item(::openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (item.get() < 0 || ::fstat(item.get(), &status) != 0) return FileDescriptor(-1);
    if (S_ISLNK(status.st_mode) || (wantDirectory && !S_ISDIR(status.st_mode))) {
        errno = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
        return FileDescriptor(-1);
    }
    return item;
}

// The item `relative` names beneath `directory`, one component at a time, following no link.
int openComponentsWithoutLinks(int directory, std::string_view relative, int flags) {
    FileDescriptor current(-1);
    int at = directory;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = relative.find('/', start);
        const std::string name(relative.substr(start, end - start));
        if (end == std::string_view::npos) {
            // Opened for reading, a link fails with ELOOP by itself.
            if ((flags & O_PATH) == 0)
                return ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
            return openPathWithoutLink(at, name, (flags & O_DIRECTORY) != 0).release();
        }
        if (!name.empty()) {
            current = openPathWithoutLink(at, name, true);
            if (current.get() < 0) return -1;
            at = current.get();
        }
        start = end + 1;
    }
}

// The item `relative` names beneath `directory`, following no link and never leaving it.
int openWithoutLinks(int directory, std::string_view relative, int flags) {
    const std::string path(relative);
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long item = ::syscall(SYS_openat2, directory, path.c_str(), &how, sizeof how);
    if (item >= 0 || errno != ENOSYS) return static_cast<int>(item);
    return openComponentsWithoutLinks(directory, relative, flags);
}

// The root's descriptor, for a URL with a root; the root's path has no links once resolved, so
// it is opened from "/" without following any either.
FileDescriptor rootDirectory(const FileUrl& url) {
    if (!url.root()) return FileDescriptor(AT_FDCWD);
    const FileDescriptor fileSystemRoot(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fileSystemRoot.get() < 0) return FileDescriptor(-1);
    return FileDescriptor(openWithoutLinks(
        fileSystemRoot.get(), std::string_view(*url.root()).substr(1), O_PATH | O_DIRECTORY));
}

// The path of `url` from its root's descriptor.
std::string relativePath(const FileUrl& url) {
    if (!url.root()) return url.path();
    const std::string prefix = *url.root() + "/";
    // Only a location strictly inside its root has one; anything else opens nothing.
    return url.path().starts_with(prefix) ? url.path().substr(prefix.size()) : std::string();
}

int openItem(const FileUrl& url, int directory, const std::string& relative, int flags) {
    if (!url.root()) return ::open(relative.c_str(), flags | O_CLOEXEC);
    if (relative.empty()) {
        errno = ENOENT;
        return -1;
    }
    return openWithoutLinks(directory, relative, flags);
}

std::size_t capacityFor(std::int64_t atMost) {
    return static_cast<std::size_t>(atMost > 0 ? atMost : 0);
}

// Fills `destination` from the file's current position, stopping early only at its end.
std::size_t readUpTo(int file, std::span<std::byte> destination) {
    std::size_t filled = 0;
    while (filled < destination.size()) {
        const ssize_t count =
            ::read(file, destination.data() + filled, destination.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwCocoaErrorFromErrno(errno);
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    return filled;
}

}  // namespace

LocatedFile::LocatedFile(const FileUrl& url)
    : directory_(rootDirectory(url)), relative_(relativePath(url)), item_(-1) {
    if (holdsNul(url)) throwCocoaError(CocoaError::fileReadNoSuchFile);
    if (url.root() && directory_.get() < 0) throwCocoaErrorFromErrno(errno);
    item_ = FileDescriptor(openItem(url, directory_.get(), relative_, O_PATH));
    if (item_.get() < 0 || ::fstat(item_.get(), &status_) != 0) throwCocoaErrorFromErrno(errno);
}

std::optional<std::int64_t> LocatedFile::size() const {
    if (!S_ISREG(status_.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(status_.st_size);
}

FileDescriptor LocatedFile::openForReading() const {
    // Opened anew by the same way, not through /proc/self/fd, whose entries are links themselves.
    // O_NONBLOCK: if a FIFO took the file's place, opening it must not wait for a writer.
    FileDescriptor file(directory_.get() == AT_FDCWD
                            ? ::open(relative_.c_str(), readFlags | O_CLOEXEC)
                            : openWithoutLinks(directory_.get(), relative_, readFlags));
    if (file.get() < 0) throwCocoaErrorFromErrno(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throwCocoaErrorFromErrno(errno);
    if (!S_ISREG(status.st_mode) || status.st_dev != status_.st_dev ||
        status.st_ino != status_.st_ino) {
        throwCocoaError(CocoaError::fileReadUnknown);
    }
    return file;
}

ByteBuffer LocatedFile::read(std::int64_t atMost) const {
    ByteBuffer buffer(capacityFor(atMost));
    read(atMost, buffer, [](std::span<const std::byte>) {});
    return buffer;
}

void LocatedFile::read(std::int64_t atMost, ByteBuffer& buffer,
                       const std::function<void(std::span<const std::byte>)>& arrived) const {
    const FileDescriptor file = openForReading();
    const std::size_t capacity = capacityFor(atMost);
    buffer.grow(capacity);
    buffer.setSize(0);
    // A huge page at a time: a few dozen pieces for the largest file, so that whoever follows the
    // reading wakes seldom yet stays close behind.
    for (std::size_t filled = 0; filled < capacity;) {
        const std::size_t wanted = std::min(capacity - filled, PageMapping::hugePage);
        const std::size_t count = readUpTo(file.get(), {buffer.data() + filled, wanted});
        filled += count;
        buffer.setSize(filled);
        if (count > 0) arrived(buffer.bytes());
        if (count < wanted) break;  // the end of the file
    }
}

void LocatedFile::readPieces(std::int64_t atMost,
                             const std::function<void(std::span<const std::byte>)>& consume) const {
    const FileDescriptor file = openForReading();
    // Small enough to stay in the processor's cache between the read and its consumer.
    std::vector<std::byte> piece(std::size_t{64} << 10);
    for (std::size_t remaining = capacityFor(atMost); remaining > 0;) {
        const std::size_t wanted = std::min(remaining, piece.size());
        const std::size_t count = readUpTo(file.get(), {piece.data(), wanted});
        if (count > 0) consume({piece.data(), count});
        if (count < wanted) break;  // the end of the file
        remaining -= count;
    }
}

ByteBuffer readFile(const FileUrl& url, std::int64_t atMost) {
    return LocatedFile(url).read(atMost);
}

std::optional<LocatedFile> locate(const FileUrl& url) {
    try {
        return LocatedFile(url);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

bool fileExists(const FileUrl& url) { return locate(url).has_value(); }

bool certainlyAbsent(const FileUrl& url) {
    struct stat status {};
    return !holdsNul(url) && ::lstat(url.path().c_str(), &status) != 0 && errno == ENOENT;
}

bool isDirectory(const FileUrl& url) {
    struct stat status {};
    return !holdsNul(url) && ::stat(url.path().c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace platform
