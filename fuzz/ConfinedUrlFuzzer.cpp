// confinedUrl on any relative path, against a real tree whose links stay inside, lead out, come
// back, loop or dangle. What isPlainPath refuses stays refused (the unit tests' table pins the
// rule itself); a result is standardized, strictly inside the root, and where it exists it is
// what the kernel resolves the same path to; and no accepted path that the file system can open
// leads out of the root.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/ConfinedUrl.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileUrl.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::FileUrl;

void check(bool condition) {
    if (!condition) std::abort();
}

class Tree {
  public:
    Tree() : root_(FileUrl::fromPath((directory_.path() / "Root").string())) {
        for (const char* file :
             {"Root/file", "Root/a/file", "Root/a/b/file", "Root/caf\xc3\xa9/file",
              "Root/with space/file", "Outside/file", "RootX/file"}) {
            directory_.write(file, "x");
        }
        const std::filesystem::path root = directory_.path() / "Root";
        const std::pair<const char*, std::string> links[] = {
            {"in", "a"},
            {"abs-in", (root / "a").string()},
            {"chain", "in/b"},
            {"out", "../Outside"},
            {"abs-out", "/etc"},
            {"up", ".."},
            {"self", "."},
            {"loop", "loop"},
            {"ping", "pong"},
            {"pong", "ping"},
            {"dangling", "missing/../a"},
            {"sibling", "../RootX"},
            {"round-trip", "../Root/a"},
            {"a/b/top", "../.."},
            {"a/b/away", "../../../Outside/file"},
        };
        for (const auto& [name, target] : links)
            std::filesystem::create_symlink(target, root / name);
    }

    const FileUrl& root() const { return root_; }

  private:
    testing_support::TemporaryDirectory directory_;
    FileUrl root_;
};

const Tree& tree() {
    static const Tree instance;
    return instance;
}

// Where the kernel resolves a path to, when it exists.
std::optional<std::string> kernelResolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

bool insideOrAt(const std::string& path, const std::string& root) {
    return path == root || path.starts_with(root + "/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view relative(reinterpret_cast<const char*>(data), size);
    const FileUrl& root = tree().root();
    const std::optional<FileUrl> result = model::confinedUrl(root, relative);

    if (!model::isPlainPath(relative)) check(!result);
    if (result) {
        const std::string& path = result->path();
        check(path.starts_with(root.path() + "/"));
        check(result->standardized() == *result);
        check(result->resolvingSymlinksInPath().standardized() == *result);
        if (path.find('\0') != std::string::npos) {
            // The kernel would see only the part before the NUL, another item: such a name
            // exists nowhere for the platform.
            check(!platform::fileExists(*result));
        } else if (const std::optional<std::string> opened = kernelResolved(path)) {
            check(insideOrAt(*opened, root.path()));
        }
    }
    if (relative.find('\0') == std::string_view::npos && model::isPlainPath(relative)) {
        const std::optional<std::string> expected =
            kernelResolved(root.path() + "/" + std::string(relative));
        if (expected && expected->starts_with(root.path() + "/")) {
            check(result && result->path() == *expected);
        } else if (expected) {
            check(!result);
        }
    }
    return 0;
}
