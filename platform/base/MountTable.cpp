#include "platform/base/MountTable.h"

#include <fstream>
#include <sstream>
#include <string_view>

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

}  // namespace

// A line reads "id parent major:minor root mount-point ...".
std::vector<Mount> readMountTable() {
    std::ifstream table("/proc/self/mountinfo");
    std::vector<Mount> mounts;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::uint64_t id = 0;
        std::string parent, device, root, mountPoint;
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
        mounts.push_back(Mount{id, unescaped(root), unescaped(mountPoint)});
    }
    return mounts;
}

}  // namespace platform
