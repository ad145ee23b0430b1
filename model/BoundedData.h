// Reading a package's file whole, never beyond a limit.
#pragma once

#include <cstdint>

#include "platform/base/ByteBuffer.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileUrl.h"

namespace model {

// The whole file, when its reported size is above 0 and at most `maximum`; throws otherwise.
platform::ByteBuffer boundedData(const platform::FileUrl& url, std::int64_t maximum);

// The size to read from `file`: its size, tested once on the file found once so that it is that
// of the file read. Throws as boundedData does when the size is missing, 0 or above `maximum`.
std::int64_t boundedSize(const platform::LocatedFile& file, std::int64_t maximum);

}  // namespace model
