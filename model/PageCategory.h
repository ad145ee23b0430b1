// The plural category that picks the words of a page count.
#pragma once

#include <cstdint>
#include <string_view>

namespace model {

// "one", "few" or "other" for a count in a language.
std::string_view pageCategory(std::int64_t count, std::string_view language);

}  // namespace model
