#include "platform/digest/LibcryptoSha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace platform {
namespace {

// The state is libcrypto's context itself.
EVP_MD_CTX* contextOf(LibcryptoSha256State* state) noexcept {
    return reinterpret_cast<EVP_MD_CTX*>(state);
}

[[noreturn]] void throwUnavailable() { throw std::runtime_error("SHA-256 is not available"); }

}  // namespace

void LibcryptoSha256StateRelease::operator()(LibcryptoSha256State* state) const noexcept {
    EVP_MD_CTX_free(contextOf(state));
}

LibcryptoSha256::LibcryptoSha256() {
    // Only the built-in digest is used: reading the system's OpenSSL configuration would cost
    // start-up time and let a setting outside the program change what is loaded.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    state_.reset(reinterpret_cast<LibcryptoSha256State*>(EVP_MD_CTX_new()));
    if (!state_ || EVP_DigestInit_ex(contextOf(state_.get()), EVP_sha256(), nullptr) != 1)
        throwUnavailable();
}

void LibcryptoSha256::update(std::span<const std::byte> bytes) {
    if (EVP_DigestUpdate(contextOf(state_.get()), bytes.data(), bytes.size()) != 1)
        throwUnavailable();
}

std::array<std::uint8_t, 32> LibcryptoSha256::finish() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(contextOf(state_.get()), digest.data(), &length) != 1 ||
        length != digest.size()) {
        throwUnavailable();
    }
    return digest;
}

}  // namespace platform
