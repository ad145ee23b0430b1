#include "model/BoundedData.h"

#include "platform/base/CocoaError.h"

namespace model {

std::int64_t boundedSize(const platform::LocatedFile& file, std::int64_t maximum) {
    const std::optional<std::int64_t> size = file.size();
    // No size (not a regular file), an empty file and an oversized one are all "too large".
    if (!size || *size <= 0 || *size > maximum) {
        platform::throwCocoaError(platform::CocoaError::fileReadTooLarge);
    }
    return *size;
}

platform::ByteBuffer boundedData(const platform::FileUrl& url, std::int64_t maximum) {
    const platform::LocatedFile file(url);
    // Never more than the size that was tested, even if the file grew in between.
    return file.read(boundedSize(file, maximum));
}

}  // namespace model
