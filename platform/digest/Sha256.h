// SHA-256 (FIPS 180-4). Most packages hash a book and styles of a few KB, for which loading
// libcrypto would cost far more than hashing with GLib, which every program has loaded already;
// large input goes to libcrypto, which uses the processor's SHA extensions. The digest is the same
// whichever hashes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/digest/LibcryptoSha256.h"

namespace platform {

// One digest, of input given whole or in pieces as it arrives.
class Sha256 {
  public:
    // Input that ends within this many bytes is hashed with GLib, which hashes that much in less
    // time than libcrypto takes to load; once more is given, the rest goes to libcrypto.
    static constexpr std::size_t smallInputLimit = std::size_t{64} << 10;

    void update(std::span<const std::byte> bytes);
    // The digest of everything given so far; nothing more can be given after it.
    std::array<std::uint8_t, 32> finish();

  private:
    // The input so far, while it is within the limit.
    std::vector<std::byte> held_;
    // Once it is not: libcrypto's digest, given what was held.
    std::optional<LibcryptoSha256> large_;
};

// The digest of input given whole.
inline std::array<std::uint8_t, 32> sha256(std::span<const std::byte> bytes) {
    Sha256 digest;
    digest.update(bytes);
    return digest.finish();
}

}  // namespace platform
