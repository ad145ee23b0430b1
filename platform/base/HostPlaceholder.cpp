#include "platform/base/HostPlaceholder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// The mount table writes a space, tab, newline or backslash in a path as a backslash and three
// octal digits.
bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

std::string unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

struct Mount {
    std::string device;  // "major:minor"
    std::string root;    // the path, within its file system, of what is mounted
};

// The topmost mount at `mountPoint` in this process's mount table: a line reads
// "id parent major:minor root mount-point options...".
std::optional<Mount> topmostMountAt(std::string_view mountPoint) {
    std::ifstream table("/proc/self/mountinfo");
    std::optional<Mount> found;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        if (unescaped(point) == mountPoint) found = Mount{device, unescaped(root)};
    }
    return found;
}

// The name of what the host bound at the placeholder, when the mount table shows it for certain:
// the mount is the placeholder itself (the same device), and its root names a file or folder
// that still exists, not a whole file system.
std::optional<std::string> boundName(const FileUrl& placeholder) {
    struct stat status {};
    if (::stat(placeholder.path().c_str(), &status) != 0) return std::nullopt;
    const std::optional<Mount> mount = topmostMountAt(placeholder.path());
    if (!mount) return std::nullopt;
    const std::string device =
        std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    if (mount->device != device) return std::nullopt;
    const std::string_view root = mount->root;
    if (root.ends_with("//deleted")) return std::nullopt;
    const std::string_view name = root.substr(root.rfind('/') + 1);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

}  // namespace

std::optional<FileUrl> namingURL(const FileUrl& received) {
    if (received.path() != gnomeThumbnailerPlaceholder) return received;
    const std::optional<std::string> name = boundName(received);
    if (!name) return std::nullopt;
    const std::string_view placeholder = gnomeThumbnailerPlaceholder;
    return FileUrl::fromPath(placeholder.substr(0, placeholder.rfind('/')))
        .appendingPathComponent(*name);
}

}  // namespace platform
