/*
 * Computes the SHA-256 digest of a span of bytes in one OpenSSL EVP call.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

std::array<std::uint8_t, 32> sha256(std::span<const std::byte> bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    // A digest of any length other than 32 bytes counts as a failure too.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return digest;
}

}  // namespace platform
