// Where a directory lies within its file system, whichever mount it is reached through: a bind
// mount shows a file system's sub-folder at another place, and walking up through ".." from there
// never meets the folders above that sub-folder.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

struct FileSystemPlace {
    dev_t device;
    std::string path;  // from the file system's own root, "/" for the root itself
};

// The place of the open directory `directory`, from its path and its mount's root in
// /proc/self/mountinfo; nothing where that cannot be told (no /proc, a directory deleted or out
// of this process's reach).
std::optional<FileSystemPlace> fileSystemPlaceOf(int directory);

// Whether the two open files lie in one file system seen through two different mounts, or that
// cannot be told. Through one mount, walking up through ".." meets every folder above; only
// another mount of the same file system (a bind mount) can show a folder away from its parents.
bool inOneFileSystemThroughTwoMounts(int one, int other);

// Whether `place` is `ancestor` or lies beneath it.
bool liesBeneath(const FileSystemPlace& place, const FileSystemPlace& ancestor);

}  // namespace platform
