// Where a path that a package names may lead: only inside the package.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/FileUrl.h"

namespace model {

// Whether the package writes a path plainly: relative, with no backslash and no ".." component,
// even one that would stay inside. confinedUrl refuses every other path.
bool isPlainPath(std::string_view relative);

// The location of `relative` under `root`, links resolved and standardized, when it is plain and
// lies strictly inside `root`; nothing otherwise.
std::optional<platform::FileUrl> confinedUrl(const platform::FileUrl& root,
                                             std::string_view relative);

}  // namespace model
