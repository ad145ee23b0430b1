#include "model/BookPreview.h"
#include "model/PackageLimits.h"
#include "platform/base/CocoaError.h"
#include "platform/base/FileSystem.h"

namespace model {
namespace {

// The file is found once, so the size tested is that of the file read.
platform::ByteBuffer boundedRead(const platform::LocatedFile& file, std::int64_t maximum) {
    const std::optional<std::int64_t> size = file.size();
    // No size (not a regular file), an empty file and an oversized one are all "too large".
    if (!size || *size <= 0 || *size > maximum) {
        platform::throwCocoaError(platform::CocoaError::fileReadTooLarge);
    }
    // Never more than the size that was tested, even if the file grew in between.
    return file.read(*size);
}

}  // namespace

platform::ByteBuffer BookPreview::boundedData(const platform::FileUrl& url, std::int64_t maximum) {
    return boundedRead(platform::LocatedFile(url), maximum);
}

std::optional<platform::ByteBuffer> BookPreview::stylesData(const platform::FileUrl& url) {
    // The existence test and the read share one finding of the file. A book without a styles
    // file hashes as empty input.
    const std::optional<platform::LocatedFile> file = platform::locate(url);
    if (!file) return platform::ByteBuffer();
    try {
        return boundedRead(*file, limits::stylesFile);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace model
