#include "platform/digest/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

std::array<std::uint8_t, 32> sha256(std::span<const std::byte> bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    // Only the built-in digest is used: reading the system's OpenSSL configuration would cost
    // start-up time and let a setting outside the program change what is loaded.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return digest;
}

}  // namespace platform
