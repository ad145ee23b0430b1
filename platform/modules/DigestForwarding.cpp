// A program's side of the digest module: loaded when a digest is first asked for.
#include "platform/base/LoadableModule.h"
#include "platform/digest/Sha256.h"
#include "platform/modules/ModuleTables.h"

namespace platform {

std::array<std::uint8_t, 32> sha256(std::span<const std::byte> bytes) {
    return moduleTable<DigestModule>().sha256(bytes);
}

}  // namespace platform
