// What a restricted child wrote into a memory file, as its parent takes it: the child, and
// anything it left running, may have been taken over, so nothing of the file is read before it
// can no longer change, and nothing larger than the most the child can have had to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class SealedFile {
  public:
    // Seals `file` (made with MFD_ALLOW_SEALING) against writing, shrinking and growing, and maps
    // it read-only. Throws PlatformError (the file's read failing, with the reason, which begins
    // with `what`) when it cannot be sealed or holds more than `mostBytes`.
    SealedFile(int file, std::uint64_t mostBytes, const std::string& what);

    std::span<const std::byte> bytes() const noexcept { return mapping_.bytes; }
    std::string_view text() const noexcept {
        return {reinterpret_cast<const char*>(mapping_.bytes.data()), mapping_.bytes.size()};
    }

  private:
    struct Mapping {
        Mapping(int file, std::size_t size);
        ~Mapping();
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;

        std::span<const std::byte> bytes;
    };

    Mapping mapping_;
};

// Throws PlatformError (the file's read failing) with the reason "WHAT REASON".
[[noreturn]] void refuseChildOutput(const std::string& what, const std::string& reason);

}  // namespace platform
