#include "platform/hosting/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/base/WriteAll.h"
#include "platform/hosting/CommandLine.h"

namespace platform {
namespace {

// A crashed run may have left a file of the same name behind; try further names.
constexpr int namingAttempts = 100;

void check(bool succeeded) {
    if (!succeeded) throwSystemError(errno);
}

struct stat statusOf(int fileDescriptor) {
    struct stat status {};
    check(::fstat(fileDescriptor, &status) == 0);
    return status;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `directory` is the document's root or lies beneath it, however either was named: the
// walk goes up through ".." from the directory as it is, so links and bind mounts cannot hide it.
bool liesWithin(int directory, const FileUrl& document) {
    struct stat root {};
    // No document, nothing to write into: reading it fails later.
    if (::stat(document.path().c_str(), &root) != 0) return false;
    std::optional<FileDescriptor> ancestor;
    int current = directory;
    struct stat here = statusOf(current);
    for (;;) {
        if (sameFile(here, root)) return true;
        ancestor.emplace(::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        check(ancestor->get() >= 0);
        current = ancestor->get();
        const struct stat above = statusOf(current);
        if (sameFile(above, here)) return false;  // the root of the file system
        here = above;
    }
}

[[noreturn]] void throwUsageError(std::string_view problem) {
    throw UsageError("OUTPUT " + std::string(problem));
}

void refuseUnlessSoleRegularFile(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) throwUsageError("must be a regular file, a new file or -");
    // It could be one of the document's files under another name.
    if (status.st_nlink > 1) throwUsageError("has more than one hard link");
}

void copyContents(int contents, int target, off_t size) {
    std::array<char, 65536> buffer;
    for (off_t offset = 0; offset < size;) {
        const ssize_t count = ::pread(contents, buffer.data(), buffer.size(), offset);
        if (count < 0 && errno == EINTR) continue;
        check(count >= 0);
        if (count == 0) throwSystemError(EIO);  // shorter than it was a moment ago
        if (const int error = writeAll(target, buffer.data(), static_cast<std::size_t>(count))) {
            throwSystemError(error);
        }
        offset += count;
    }
}

// Claims the blocks the whole file needs without changing what it holds, so that a full disk
// fails here rather than halfway through the writing.
void reserve(int file, off_t size) {
    if (size == 0 || ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return;
    // A file system that cannot reserve blocks ahead: write without.
    if (errno == EOPNOTSUPP || errno == ENOSYS) return;
    throwSystemError(errno);
}

// Gives the unnamed file a name in the directory.
int linkUnnamed(int file, int directory, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    if (::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc, this way needs the right to read any directory; try it all the same.
    if (errno == ENOENT && ::linkat(file, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    return errno;
}

// An entry under a hidden name beside the output, ".NAME.PID.ATTEMPT.tmp", removed again unless
// it was renamed into the output's place.
class TemporaryEntry {
  public:
    // `make` makes the entry under the name it is given, answering 0 or the errno value.
    TemporaryEntry(int directory, const std::string& name,
                   const std::function<int(const std::string&)>& make)
        : directory_(directory) {
        const std::string prefix = "." + name + "." + std::to_string(::getpid()) + ".";
        for (int attempt = 0; attempt < namingAttempts; ++attempt) {
            name_ = prefix + std::to_string(attempt) + ".tmp";
            const int error = make(name_);
            if (error == 0) return;
            if (error != EEXIST) throwSystemError(error);
        }
        throwSystemError(EEXIST);
    }
    ~TemporaryEntry() {
        if (!renamed_) ::unlinkat(directory_, name_.c_str(), 0);
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;

    void renameTo(const std::string& name) {
        check(::renameat(directory_, name_.c_str(), directory_, name.c_str()) == 0);
        renamed_ = true;
    }

  private:
    int directory_;
    std::string name_;
    bool renamed_ = false;
};

}  // namespace

OutputFile::OutputFile(std::string_view output, const FileUrl& document) {
    if (output == "-") return;
    const std::size_t slash = output.rfind('/');
    const std::string directory = slash == std::string_view::npos ? "."
                                  : slash == 0                    ? "/"
                                               : std::string(output.substr(0, slash));
    name_ = output.substr(slash == std::string_view::npos ? 0 : slash + 1);
    if (name_.empty() || name_ == "." || name_ == "..") throwUsageError("must name a file");

    // Every later step goes through this descriptor, so the directory checked is the one written.
    directory_.emplace(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    check(directory_->get() >= 0);
    if (liesWithin(directory_->get(), document)) throwUsageError("lies inside the package INPUT");

    struct stat status {};
    const bool exists =
        ::fstatat(directory_->get(), name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) throwSystemError(errno);
    if (exists && !S_ISLNK(status.st_mode)) {
        refuseUnlessSoleRegularFile(status);
        kind_ = Kind::existing;
        // Not following a link, and not waiting on a FIFO, should either be swapped in meanwhile.
        file_.emplace(::openat(directory_->get(), name_.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        check(file_->get() >= 0);
        refuseUnlessSoleRegularFile(statusOf(file_->get()));
        return;
    }
    kind_ = Kind::created;
    replacesLink_ = exists;
    // Whether a file can be made there, asked without making one: a directory that refuses it
    // fails here, as making the file would, before the document is looked at.
    check(::faccessat(directory_->get(), ".", W_OK | X_OK, AT_EACCESS) == 0);
}

void OutputFile::makeNewFile() {
    if (kind_ != Kind::created) return;
    // 0666 less the umask: the permissions any newly written file gets.
    file_.emplace(::openat(directory_->get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_->get() >= 0) return;
    // A file system without unnamed files: the file is made under a temporary name at the end.
    if (errno == EOPNOTSUPP || errno == EISDIR) {
        file_.reset();
        return;
    }
    throwSystemError(errno);
}

void OutputFile::commit(int contents) {
    const off_t size = statusOf(contents).st_size;
    switch (kind_) {
        case Kind::standardOutput:
            copyContents(contents, STDOUT_FILENO, size);
            return;
        case Kind::existing:
            reserve(file_->get(), size);
            copyContents(contents, file_->get(), size);
            check(::ftruncate(file_->get(), size) == 0);
            return;
        case Kind::created:
            commitCreated(contents, size);
            return;
    }
}

void OutputFile::commitCreated(int contents, off_t size) {
    const int directory = directory_->get();
    if (file_) {
        copyContents(contents, file_->get(), size);
        if (!replacesLink_) {
            // Not over anything that appeared since: that is someone else's file.
            if (const int error = linkUnnamed(file_->get(), directory, name_))
                throwSystemError(error);
            return;
        }
        TemporaryEntry entry(directory, name_, [&](const std::string& temporary) {
            return linkUnnamed(file_->get(), directory, temporary);
        });
        entry.renameTo(name_);
        return;
    }
    std::optional<FileDescriptor> file;
    TemporaryEntry entry(directory, name_, [&](const std::string& temporary) {
        file.emplace(::openat(directory, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        return file->get() >= 0 ? 0 : errno;
    });
    copyContents(contents, file->get(), size);
    entry.renameTo(name_);
}

}  // namespace platform
