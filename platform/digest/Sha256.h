// SHA-256 (FIPS 180-4), using the processor's SHA extensions where it has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

struct Sha256State;  // the library's, opaque outside it

// Gives a state back to the library.
struct Sha256StateRelease {
    void operator()(Sha256State* state) const noexcept;
};

// One digest, of input given whole or in pieces as it arrives.
class Sha256 {
  public:
    Sha256();

    void update(std::span<const std::byte> bytes);
    // The digest of everything given so far; nothing more can be given after it.
    std::array<std::uint8_t, 32> finish();

  private:
    std::unique_ptr<Sha256State, Sha256StateRelease> state_;
};

// The digest of input given whole.
inline std::array<std::uint8_t, 32> sha256(std::span<const std::byte> bytes) {
    Sha256 digest;
    digest.update(bytes);
    return digest.finish();
}

}  // namespace platform
