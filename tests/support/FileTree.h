// What a test compares to see that a program changed nothing on disk.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Every entry below a directory, the directory included, with its type, size and modification
// time, links not followed.
std::map<std::string, std::string> treeOf(const std::filesystem::path& root);

std::string contentsOf(const std::filesystem::path& file);

}  // namespace testing_support
