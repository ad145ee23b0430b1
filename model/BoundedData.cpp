#include "model/BookPreview.h"
#include "model/PackageLimits.h"
#include "platform/base/CocoaError.h"
#include "platform/base/FileSystem.h"
#include "platform/digest/Sha256.h"

namespace model {
namespace {

// The size to read, tested once on the file found once, so that it is that of the file read.
std::int64_t testedSize(const platform::LocatedFile& file, std::int64_t maximum) {
    const std::optional<std::int64_t> size = file.size();
    // No size (not a regular file), an empty file and an oversized one are all "too large".
    if (!size || *size <= 0 || *size > maximum) {
        platform::throwCocoaError(platform::CocoaError::fileReadTooLarge);
    }
    return *size;
}

}  // namespace

platform::ByteBuffer BookPreview::boundedData(const platform::FileUrl& url, std::int64_t maximum) {
    const platform::LocatedFile file(url);
    // Never more than the size that was tested, even if the file grew in between.
    return file.read(testedSize(file, maximum));
}

std::optional<std::string> BookPreview::stylesDigest(const platform::FileUrl& url) {
    // The existence test and the read share one finding of the file. A book without a styles
    // file hashes as empty input.
    const std::optional<platform::LocatedFile> file = platform::locate(url);
    if (!file) return digest({});
    // Only hashed, so read in pieces rather than held whole; as for a whole read, never more than
    // the size that was tested.
    platform::Sha256 running;
    try {
        file->readPieces(testedSize(*file, limits::stylesFile),
                         [&running](std::span<const std::byte> piece) { running.update(piece); });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return digest(running);
}

}  // namespace model
