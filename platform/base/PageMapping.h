// Zeroed anonymous memory of its own mapping, for byte buffers and rasters. Every page of fresh
// memory costs a fault on first touch, which on these machines costs more than filling it; large
// mappings therefore live in transparent huge pages, a fault for each two megabytes.
#pragma once

#include <cstddef>

namespace platform {

class PageMapping {
  public:
    static constexpr std::size_t hugePage = std::size_t{2} << 20;
    // The size from which one huge page costs a new process less than the small pages' faults:
    // half a megabyte (a card's cover is more), while a quarter megabyte is cheaper in small pages.
    static constexpr std::size_t hugeFrom = std::size_t{512} << 10;

    PageMapping() = default;
    // At least `bytes`, whole pages; with `huge`, whole huge pages aligned to one and advised to
    // use them (only advice: ordinary pages do as well). Empty when the system gives no memory.
    PageMapping(std::size_t bytes, bool huge) noexcept;
    ~PageMapping();
    PageMapping(PageMapping&& other) noexcept;
    PageMapping& operator=(PageMapping&& other) noexcept;

    std::byte* data() const noexcept { return data_; }
    std::size_t length() const noexcept { return length_; }
    bool empty() const noexcept { return data_ == nullptr; }

    // Moves this mapping's pages into the place of `larger`'s first pages, rather than copying
    // them, and leaves this one empty; false, with both unchanged, when the system cannot.
    bool moveInto(PageMapping& larger) noexcept;

  private:
    std::byte* data_ = nullptr;
    std::size_t length_ = 0;
    bool huge_ = false;
};

}  // namespace platform
