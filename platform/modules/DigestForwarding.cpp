// A program's side of the digest module: loaded when a digest is first begun.
#include "platform/base/LoadableModule.h"
#include "platform/digest/Sha256.h"
#include "platform/modules/ModuleTables.h"

namespace platform {

void Sha256StateRelease::operator()(Sha256State* state) const noexcept {
    moduleTable<DigestModule>().release(state);
}

Sha256::Sha256() : Sha256(moduleTable<DigestModule>().begin()) {}

void Sha256::update(std::span<const std::byte> bytes) {
    moduleTable<DigestModule>().update(*this, bytes);
}

std::array<std::uint8_t, 32> Sha256::finish() { return moduleTable<DigestModule>().finish(*this); }

}  // namespace platform
