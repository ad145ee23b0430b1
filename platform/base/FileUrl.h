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

    friend bool operator==(const FileUrl&, const FileUrl&) = default;

  private:
    explicit FileUrl(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace platform
