#include "model/StylesDigest.h"

#include <span>
#include <system_error>

#include "model/BoundedData.h"
#include "model/Digest.h"
#include "model/PackageLimits.h"
#include "platform/base/FileSystem.h"
#include "platform/digest/Sha256.h"

namespace model {

std::optional<std::string> stylesDigest(const platform::FileUrl& url) {
    // The existence test and the read share one finding of the file. A book without a styles
    // file hashes as empty input.
    const std::optional<platform::LocatedFile> file = platform::locate(url);
    if (!file) return digest({});
    // Only hashed, so read in pieces rather than held whole; as for a whole read, never more than
    // the size that was tested.
    platform::Sha256 running;
    try {
        file->readPieces(boundedSize(*file, limits::stylesFile),
                         [&running](std::span<const std::byte> piece) { running.update(piece); });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return digest(running);
}

}  // namespace model
