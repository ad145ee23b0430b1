// An absolute file-system location, with the path operations that the book reader relies on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileUrl {
  public:
    // A path (made absolute against the working directory when relative) or a file:// URI;
    // nothing for a URI that names another host.
    static std::optional<FileUrl> fromPathOrUri(std::string_view text);
    static FileUrl fromPath(std::string_view path);

    // The absolute path, without a trailing "/" unless it is the root itself.
    const std::string& path() const noexcept { return path_; }

    // Appends text literally, which may hold several "/"-separated components.
    FileUrl appendingPathComponent(std::string_view text) const;
    // Replaces every symbolic link among the existing components by its target; components that
    // do not exist stay as written.
    FileUrl resolvingSymlinksInPath() const;
    // Removes "." and empty components and folds each ".." with the component before it.
    FileUrl standardized() const;
    FileUrl deletingPathExtension() const;
    std::string lastPathComponent() const;

    // The same location, which lies strictly inside `root`, to be opened beneath `root`: the file
    // functions reach it from a descriptor of `root` and follow no link on the way, so a link put
    // in its path after its links were resolved fails the open instead of leading out of `root`.
    // Every other operation gives a URL without a root.
    FileUrl beneath(const FileUrl& root) const;
    // The path of the root given to `beneath`, if any.
    const std::optional<std::string>& root() const noexcept { return root_; }

    // Two URLs are equal when they name the same location, however they are to be opened.
    friend bool operator==(const FileUrl& a, const FileUrl& b) noexcept {
        return a.path_ == b.path_;
    }

  private:
    explicit FileUrl(std::string path) : path_(std::move(path)) {}
    std::string path_;
    std::optional<std::string> root_;
};

}  // namespace platform
