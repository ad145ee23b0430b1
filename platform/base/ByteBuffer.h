// The whole contents of one file. Large buffers live in huge pages: first touches of fresh memory
// are what reading a big file costs on these machines. A buffer is always followed by zeroed
// padding, so parsers that need a terminator or read ahead in blocks can use it in place.
#pragma once

#include <cstddef>
#include <span>

#include "platform/base/PageMapping.h"

namespace platform {

class ByteBuffer {
  public:
    static constexpr std::size_t padding = 64;

    ByteBuffer() = default;
    // Room for `capacity` bytes, of which none are in use yet.
    explicit ByteBuffer(std::size_t capacity);

    std::byte* data() noexcept { return memory_.data(); }
    const std::byte* data() const noexcept { return memory_.data(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::span<const std::byte> bytes() const noexcept { return {data(), size_}; }

    // Marks the first `size` bytes (at most the capacity) as the contents.
    void setSize(std::size_t size) noexcept;

    // Makes room for `capacity` bytes, keeping the contents. The pages move to the larger mapping
    // rather than being copied, so however often a buffer grows, it touches its memory once.
    void grow(std::size_t capacity);

  private:
    PageMapping memory_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace platform
