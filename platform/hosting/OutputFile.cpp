#include "platform/hosting/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <span>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/base/WriteAll.h"
#include "platform/hosting/CommandLine.h"
#include "platform/hosting/FileSystemPlace.h"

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

// Whether `directory` is the package's root or lies beneath it, however either was named: the
// walk goes up through ".." from the directory as it is, so links cannot hide it, and the places
// within the file system show the package through a bind mount of a folder of it.
bool liesWithin(int directory, int package) {
    const struct stat root = statusOf(package);
    std::optional<FileDescriptor> ancestor;
    int current = directory;
    struct stat here = statusOf(current);
    for (;;) {
        if (sameFile(here, root)) return true;
        ancestor.emplace(::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        check(ancestor->get() >= 0);
        current = ancestor->get();
        const struct stat above = statusOf(current);
        if (sameFile(above, here)) break;  // the root of the file system
        here = above;
    }
    if (!inOneFileSystemThroughTwoMounts(directory, package)) return false;
    const std::optional<FileSystemPlace> place = fileSystemPlaceOf(directory);
    const std::optional<FileSystemPlace> packagePlace = fileSystemPlaceOf(package);
    return place && packagePlace && liesBeneath(*place, *packagePlace);
}

// OUTPUT's file or folder was exchanged or moved while the package was read.
[[noreturn]] void throwMoved() {
    throw PlatformError(std::make_error_code(std::errc::device_or_resource_busy),
                        "OUTPUT was moved or replaced while the package was read");
}

[[noreturn]] void throwUsageError(std::string_view problem) {
    throw UsageError("OUTPUT " + std::string(problem));
}

void refuseUnlessSoleRegularFile(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) throwUsageError("must be a regular file, a new file or -");
    // It could be one of the document's files under another name.
    if (status.st_nlink > 1) throwUsageError("has more than one hard link");
}

void writeContents(int target, std::span<const std::byte> contents) {
    if (const int error = writeAll(target, contents.data(), contents.size())) {
        throwSystemError(error);
    }
}

// Claims the blocks the whole file needs without changing what it holds, so that a full disk
// fails here rather than halfway through the writing.
void reserve(int file, std::size_t bytes) {
    const auto size = static_cast<off_t>(bytes);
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

    // Takes the place of `name` only while that is still `link`: the two are exchanged, and
    // exchanged back unless what came out is the link, which then goes.
    void replaceLink(const std::string& name, const struct stat& link) {
        if (::renameat2(directory_, name_.c_str(), directory_, name.c_str(), RENAME_EXCHANGE) !=
            0) {
            if (errno == ENOENT) throwMoved();
            // A file system that cannot exchange: the check and the rename come a moment apart.
            if (errno != EINVAL) throwSystemError(errno);
            if (!isLink(name, link)) throwMoved();
            renameTo(name);
            return;
        }
        if (isLink(name_, link)) return;  // the destructor removes it
        check(::renameat2(directory_, name_.c_str(), directory_, name.c_str(), RENAME_EXCHANGE) ==
              0);
        throwMoved();
    }

  private:
    bool isLink(const std::string& name, const struct stat& link) const {
        struct stat status {};
        return ::fstatat(directory_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISLNK(status.st_mode) && sameFile(status, link);
    }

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
    // No package, nothing to write into: reading it fails later.
    package_.emplace(::open(document.path().c_str(), O_PATH | O_CLOEXEC));
    if (package_->get() < 0) package_.reset();
    refuseInsidePackage();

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
    if (exists) replacedLink_ = status;
    // Whether a file can be made there, asked without making one: a directory that refuses it
    // fails here, as making the file would, before the document is looked at.
    check(::faccessat(directory_->get(), ".", W_OK | X_OK, AT_EACCESS) == 0);
}

void OutputFile::refuseInsidePackage() const {
    if (package_ && liesWithin(directory_->get(), package_->get())) {
        throwUsageError("lies inside the package INPUT");
    }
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

void OutputFile::commit(std::span<const std::byte> contents) {
    switch (kind_) {
        case Kind::standardOutput:
            writeContents(STDOUT_FILENO, contents);
            return;
        case Kind::existing:
            commitExisting(contents);
            return;
        case Kind::created:
            commitCreated(contents);
            return;
    }
}

// The folder, or the file in it, may have been exchanged with the package's while it was read:
// both are judged again from what is open, just before the writing.
void OutputFile::refuseMoved() const {
    try {
        refuseInsidePackage();
    } catch (const UsageError&) {
        throwMoved();
    }
    if (kind_ != Kind::existing) return;
    const struct stat opened = statusOf(file_->get());
    struct stat named {};
    if (opened.st_nlink != 1 ||
        ::fstatat(directory_->get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(named, opened)) {
        throwMoved();
    }
}

void OutputFile::commitExisting(std::span<const std::byte> contents) {
    const int file = file_->get();
    refuseMoved();
    reserve(file, contents.size());
    writeContents(file, contents);
    check(::ftruncate(file, static_cast<off_t>(contents.size())) == 0);
}

void OutputFile::commitCreated(std::span<const std::byte> contents) {
    const int directory = directory_->get();
    if (file_) writeContents(file_->get(), contents);
    refuseMoved();
    if (file_ && !replacedLink_) {
        // Not over anything that appeared since: that is someone else's file.
        if (const int error = linkUnnamed(file_->get(), directory, name_)) throwSystemError(error);
        return;
    }
    std::optional<FileDescriptor> file;
    TemporaryEntry entry(directory, name_, [&](const std::string& temporary) {
        if (file_) return linkUnnamed(file_->get(), directory, temporary);
        file.emplace(::openat(directory, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        return file->get() >= 0 ? 0 : errno;
    });
    if (file) writeContents(file->get(), contents);
    if (replacedLink_) {
        entry.replaceLink(name_, *replacedLink_);
    } else {
        entry.renameTo(name_);
    }
}

}  // namespace platform
