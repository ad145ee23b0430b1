// SHA-256 (FIPS 180-4), using the processor's SHA extensions where it has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

std::array<std::uint8_t, 32> sha256(std::span<const std::byte> bytes);

}  // namespace platform
