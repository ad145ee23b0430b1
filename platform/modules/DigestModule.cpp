// The digest module's side: SHA-256 of large input through libcrypto, as one table.
#include "platform/digest/LibcryptoSha256.h"
#include "platform/modules/ModuleTables.h"

extern "C" const platform::DigestModule kestrinDigestModule = {
    [] { return platform::LibcryptoSha256(); },
    [](platform::LibcryptoSha256& digest, std::span<const std::byte> bytes) {
        digest.update(bytes);
    },
    [](platform::LibcryptoSha256& digest) { return digest.finish(); },
    [](platform::LibcryptoSha256State* state) { platform::LibcryptoSha256StateRelease()(state); },
};
