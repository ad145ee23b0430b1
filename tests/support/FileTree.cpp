/*
 * Snapshots a directory tree as a map from relative path to mode, size and nanosecond modification
 * time, so that snapshots taken before and after a run compare equal only when nothing changed. It
 * also reads a file whole.
 */
#include "support/FileTree.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testing_support {

std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    std::map<std::string, std::string> entries;
    const auto note = [&](const std::filesystem::path& path) {
        struct stat status {};
        // lstat records a symbolic link itself; any failure throws with errno.
        if (::lstat(path.c_str(), &status) != 0)
            throw std::system_error(errno, std::generic_category());
        entries[path.lexically_relative(root).string()] =
            std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
            std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    };
    note(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        note(entry.path());
    return entries;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened yields an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace testing_support
