// Text shown to a person from bytes meant as UTF-8 but not checked, such as a file name or an
// argument: what the programs print or draw is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `bytes` with each invalid UTF-8 sequence replaced by U+FFFD, as the desktop shows a file name
// of another encoding.
std::string displayText(std::string_view bytes);

}  // namespace platform
