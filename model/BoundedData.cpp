#include "model/BookPreview.h"
#include "model/PackageLimits.h"
#include "platform/base/CocoaError.h"
#include "platform/base/FileSystem.h"

namespace model {

platform::ByteBuffer BookPreview::boundedData(const platform::FileUrl& url, std::int64_t maximum) {
    // Found once, so the size tested is that of the file read.
    const platform::LocatedFile file(url);
    const std::optional<std::int64_t> size = file.size();
    // No size (not a regular file), an empty file and an oversized one are all "too large".
    if (!size || *size <= 0 || *size > maximum) {
        platform::throwCocoaError(platform::CocoaError::fileReadTooLarge);
    }
    // Never more than the size that was tested, even if the file grew in between.
    return file.read(*size);
}

std::optional<platform::ByteBuffer> BookPreview::stylesData(const platform::FileUrl& url) {
    // A book without a styles file hashes as empty input.
    if (!platform::fileExists(url)) return platform::ByteBuffer();
    try {
        return boundedData(url, limits::stylesFile);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace model
