// The digest module's side: SHA-256 through libcrypto, as one table.
#include "platform/digest/Sha256.h"
#include "platform/modules/ModuleTables.h"

extern "C" const platform::DigestModule kestrinDigestModule = {
    [] { return platform::Sha256(); },
    [](platform::Sha256& digest, std::span<const std::byte> bytes) { digest.update(bytes); },
    [](platform::Sha256& digest) { return digest.finish(); },
    [](platform::Sha256State* state) { platform::Sha256StateRelease()(state); },
};
