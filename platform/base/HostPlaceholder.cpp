#include "platform/base/HostPlaceholder.h"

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

// The root of the topmost mount at `mountPoint` in this process's mount table, the path of what
// is mounted within its file system: a line reads "id parent major:minor root mount-point ...",
// and a mount comes after the one it covers.
std::optional<std::string> rootOfMountAt(std::string_view mountPoint) {
    std::ifstream table("/proc/self/mountinfo");
    std::optional<std::string> found;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        if (unescaped(point) == mountPoint) found = unescaped(root);
    }
    return found;
}

// The name of what the host bound at the placeholder, when the mount table shows it for certain:
// a mount there whose root names a file or folder that still exists, not a whole file system.
std::optional<std::string> boundName(const FileUrl& placeholder) {
    const std::optional<std::string> mountRoot = rootOfMountAt(placeholder.path());
    if (!mountRoot) return std::nullopt;
    const std::string_view root = *mountRoot;
    if (root.ends_with("//deleted")) return std::nullopt;
    const std::string_view name = root.substr(root.rfind('/') + 1);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

}  // namespace

std::optional<FileUrl> namingUrl(const FileUrl& received) {
    if (received.path() != gnomeThumbnailerPlaceholder) return received;
    const std::optional<std::string> name = boundName(received);
    if (!name) return std::nullopt;
    const std::string_view placeholder = gnomeThumbnailerPlaceholder;
    return FileUrl::fromPath(placeholder.substr(0, placeholder.rfind('/')))
        .appendingPathComponent(*name);
}

}  // namespace platform
