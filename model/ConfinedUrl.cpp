#include <algorithm>

#include "model/ConfinedUrl.h"

namespace model {

bool isPlainPath(std::string_view relative) {
    if (relative.starts_with('/') || relative.find('\\') != std::string_view::npos) return false;
    // A ".." is refused even where it would stay inside: the package names paths plainly.
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<platform::FileUrl> confinedUrl(const platform::FileUrl& root,
                                             std::string_view relative) {
    if (!isPlainPath(relative)) return std::nullopt;

    platform::FileUrl candidate =
        root.appendingPathComponent(relative).resolvingSymlinksInPath().standardized();
    // The trailing "/" keeps out the root itself and siblings whose names extend the root's.
    const std::string prefix = root.path() + "/";
    if (!candidate.path().starts_with(prefix)) return std::nullopt;
    // Its links are resolved now; opened beneath the root, a link put in its way later fails.
    return candidate.beneath(root);
}

}  // namespace model
