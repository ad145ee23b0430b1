// The digest that a page count's styles hash is compared with.
#pragma once

#include <optional>
#include <string>

#include "platform/base/FileUrl.h"

namespace model {

// The digest of the styles file's bytes, read as boundedData reads them within the styles limit;
// that of empty input when nothing is there; nothing when it cannot be read.
std::optional<std::string> stylesDigest(const platform::FileUrl& url);

}  // namespace model
