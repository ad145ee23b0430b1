// A program's side of the digest module: loaded when a digest's input first outgrows what is
// hashed without it.
#include "platform/base/LoadableModule.h"
#include "platform/digest/LibcryptoSha256.h"
#include "platform/modules/ModuleTables.h"

namespace platform {

void LibcryptoSha256StateRelease::operator()(LibcryptoSha256State* state) const noexcept {
    moduleTable<DigestModule>().release(state);
}

LibcryptoSha256::LibcryptoSha256() : LibcryptoSha256(moduleTable<DigestModule>().begin()) {}

void LibcryptoSha256::update(std::span<const std::byte> bytes) {
    moduleTable<DigestModule>().update(*this, bytes);
}

std::array<std::uint8_t, 32> LibcryptoSha256::finish() {
    return moduleTable<DigestModule>().finish(*this);
}

}  // namespace platform
