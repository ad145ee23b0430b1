// Text comparison as the platform's string type does it: exact, case-sensitive, but canonically
// equivalent forms (composed and decomposed) compare equal.
#pragma once

#include <string_view>

namespace platform {

// Both texts are UTF-8.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace platform
