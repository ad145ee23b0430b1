#include "platform/base/HostPlaceholder.h"

#include <string>

#include "platform/base/MountTable.h"

namespace platform {
namespace {

// The root of the topmost mount at `mountPoint`, the path of what is mounted within its file
// system.
std::optional<std::string> rootOfMountAt(std::string_view mountPoint) {
    std::optional<std::string> found;
    for (const Mount& mount : readMountTable()) {
        if (mount.mountPoint == mountPoint) found = mount.root;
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
