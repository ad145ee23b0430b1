// A fresh directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace testing_support {

// Writes a file, creating its parent directories; throws std::runtime_error when it cannot.
std::filesystem::path writeFile(const std::filesystem::path& file, std::string_view contents);

class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // Writes a file below the directory, creating its parent directories.
    std::filesystem::path write(std::string_view relative, std::string_view contents) const;
    // What the directory holds now, in no particular order.
    std::vector<std::filesystem::path> entries() const;

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
