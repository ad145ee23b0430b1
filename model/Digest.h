// The text form of a file's digest, as a package's preview cache stores it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {
class Sha256;
}

namespace model {

// SHA-256 as 64 lower-case hexadecimal digits.
std::string digest(std::span<const std::byte> bytes);
// The same, of the pieces given to `pieces`, which is finished.
std::string digest(platform::Sha256& pieces);

}  // namespace model
