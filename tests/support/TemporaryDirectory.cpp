/*
 * Gives each test a directory of its own under the system temporary directory, made by mkdtemp and
 * resolved to its canonical path. The destructor deletes the directory and everything in it, and
 * write and writeFile create parent directories as they go.
 */
#include "support/TemporaryDirectory.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

std::filesystem::path writeFile(const std::filesystem::path& file, std::string_view contents) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated copy rather than
    // the string's own buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Resolved, so paths built from it compare equal to what the reader resolves.
    path_ = std::filesystem::canonical(buffer.data());
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Gives the owner full rights back first, so that remove_all can still get through a directory
    // a test made read-only. Errors are dropped because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryDirectory::write(std::string_view relative,
                                                std::string_view contents) const {
    return writeFile(path_ / relative, contents);
}

std::vector<std::filesystem::path> TemporaryDirectory::entries() const {
    return {std::filesystem::directory_iterator(path_), std::filesystem::directory_iterator()};
}

}  // namespace testing_support
