/*
 * Hashes bytes with SHA-256, whole or fed in pieces, and spells the result in lower-case hex, high
 * nibble first.
 */
#include "model/Digest.h"

#include "platform/digest/Sha256.h"

namespace model {

std::string digest(std::span<const std::byte> bytes) {
    platform::Sha256 whole;
    whole.update(bytes);
    return digest(whole);
}

std::string digest(platform::Sha256& pieces) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    // Space for two digits per byte of the digest.
    text.reserve(64);
    for (const std::uint8_t byte : pieces.finish()) {
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace model
