/*
 * Finds where an open directory lies within its file system's own tree, so that one directory can
 * be tested against another even when a bind mount shows it at a different path. fileSystemPlaceOf
 * joins three facts: the device and mount id from statx, the directory's path as /proc/self/fd
 * shows it, and that mount's root and mount point from the mount table. The part of the path after
 * the mount point is appended to the mount's root. Any step that cannot tell answers nothing
 * rather than a guess.
 */
#include "platform/hosting/FileSystemPlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "platform/base/MountTable.h"

namespace platform {
namespace {

// readlink on /proc/self/fd adds this suffix for a removed directory, whose path no longer names
// anything.
constexpr std::string_view deletedMark = " (deleted)";

std::optional<std::string> pathOf(int directory) {
    const std::string self = "/proc/self/fd/" + std::to_string(directory);
    std::array<char, 4097> buffer{};
    const ssize_t length = ::readlink(self.c_str(), buffer.data(), buffer.size());
    // A result that fills the whole buffer may have been cut short, so it counts as unknown, like
    // a failure.
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) return std::nullopt;
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    if (!path.starts_with('/') || path.ends_with(deletedMark)) return std::nullopt;
    return path;
}

std::optional<Mount> mountNumbered(std::uint64_t id) {
    for (Mount& mount : readMountTable()) {
        if (mount.id == id) return std::move(mount);
    }
    return std::nullopt;
}

// `path` with `prefix`'s components first: what follows them ("" or "/..."), else nothing.
std::optional<std::string> afterPrefix(const std::string& path, const std::string& prefix) {
    // A mount point of "/" is a prefix of every path; the root itself maps to "", which
    // fileSystemPlaceOf turns back into "/".
    if (prefix == "/") return path == "/" ? std::string() : path;
    if (!path.starts_with(prefix)) return std::nullopt;
    const std::string rest = path.substr(prefix.size());
    // Matching is by whole components: the prefix "/mnt/a" matches "/mnt/ab" byte for byte, but
    // the rest "b" does not start with '/', so it is refused.
    if (!rest.empty() && !rest.starts_with('/')) return std::nullopt;
    return rest;
}

std::optional<struct statx> mountOf(int file) {
    struct statx status {};
    // The mount id is requested and also checked in the mask, because a kernel that does not
    // report it leaves the field unset.
    if (::statx(file, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0 ||
        (status.stx_mask & STATX_MNT_ID) == 0) {
        return std::nullopt;
    }
    return status;
}

}  // namespace

bool inOneFileSystemThroughTwoMounts(int one, int other) {
    const std::optional<struct statx> first = mountOf(one);
    const std::optional<struct statx> second = mountOf(other);
    // If either mount cannot be told, the answer is true, so the caller goes on to compare places.
    if (!first || !second) return true;
    return first->stx_dev_major == second->stx_dev_major &&
           first->stx_dev_minor == second->stx_dev_minor && first->stx_mnt_id != second->stx_mnt_id;
}

std::optional<FileSystemPlace> fileSystemPlaceOf(int directory) {
    const std::optional<struct statx> mounted = mountOf(directory);
    if (!mounted) return std::nullopt;
    const struct statx& status = *mounted;
    const std::optional<std::string> path = pathOf(directory);
    if (!path) return std::nullopt;
    const std::optional<Mount> mount = mountNumbered(status.stx_mnt_id);
    if (!mount) return std::nullopt;
    const std::optional<std::string> within = afterPrefix(*path, mount->mountPoint);
    if (!within) return std::nullopt;
    const dev_t device = ::makedev(status.stx_dev_major, status.stx_dev_minor);
    // Example: a mount with root "/srv/data" at mount point "/mnt", and a directory at "/mnt/x".
    // Then within is "/x" and the place is "/srv/data/x".
    if (mount->root != "/") return FileSystemPlace{device, mount->root + *within};
    return FileSystemPlace{device, within->empty() ? std::string("/") : *within};
}

bool liesBeneath(const FileSystemPlace& place, const FileSystemPlace& ancestor) {
    // Example: "/a/b" lies beneath "/a" on the same device, but "/ab" does not.
    return place.device == ancestor.device && afterPrefix(place.path, ancestor.path).has_value();
}

}  // namespace platform
