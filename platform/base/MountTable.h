// This process's mount table, as /proc/self/mountinfo gives it: what the sandboxing host bound at
// its placeholder, and where a folder lies within its file system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Mount {
    std::uint64_t id;
    std::string root;        // the mount's root within its file system
    std::string mountPoint;  // where it is seen from this process's root
};

// Every mount, in the table's order (a mount comes after the one it covers); none where the table
// cannot be read.
std::vector<Mount> readMountTable();

}  // namespace platform
