// SHA-256 through libcrypto, which uses the processor's SHA extensions, several times faster than
// GLib. The programs reach it through the digest module (see modules/), whose loading costs a
// process more than GLib takes for small input: Sha256 comes here only for large input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

struct LibcryptoSha256State;  // the library's, opaque outside it

// Gives a state back to the library.
struct LibcryptoSha256StateRelease {
    void operator()(LibcryptoSha256State* state) const noexcept;
};

// One digest, of input given whole or in pieces as it arrives. Its functions, and the release
// above, are defined in LibcryptoSha256.cpp, in the digest module; the programs link the
// forwarders in modules/DigestForwarding.cpp instead, which load that module.
class LibcryptoSha256 {
  public:
    LibcryptoSha256();

    void update(std::span<const std::byte> bytes);
    // The digest of everything given so far; nothing more can be given after it.
    std::array<std::uint8_t, 32> finish();

  private:
    std::unique_ptr<LibcryptoSha256State, LibcryptoSha256StateRelease> state_;
};

}  // namespace platform
