/*
 * Owns anonymous mappings made with mmap and gives them back with munmap in the destructor and in
 * move assignment. Moving clears the source's pointer and length, so each mapping is unmapped
 * exactly once. A huge mapping is taken one huge page larger, then trimmed to a huge-page-aligned
 * window.
 */
#include "platform/base/PageMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace platform {
namespace {

// Unit must be nonzero; 5000 bytes in 4096-byte pages gives 8192.
std::size_t roundedUp(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

}  // namespace

PageMapping::PageMapping(std::size_t bytes, bool huge) noexcept
    : length_(roundedUp(bytes, huge ? hugePage : static_cast<std::size_t>(::getpagesize()))),
      huge_(huge) {
    // A huge mapping is made with a huge page to spare, then trimmed to the aligned part.
    const std::size_t mapped = huge ? length_ + hugePage : length_;
    void* address =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        // A failed mapping is empty and reports no length; the destructor then unmaps nothing.
        length_ = 0;
        return;
    }
    auto* start = static_cast<std::byte*>(address);
    if (huge) {
        // Say start lies 1 MiB past a boundary: 1 MiB is unmapped before aligned and 2 MiB - 1 MiB
        // = 1 MiB after its length_.
        auto* aligned = reinterpret_cast<std::byte*>(
            roundedUp(reinterpret_cast<std::uintptr_t>(start), hugePage));
        if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = mapped - static_cast<std::size_t>(aligned - start) - length_;
        if (tail > 0) ::munmap(aligned + length_, tail);
        start = aligned;
        ::madvise(start, length_, MADV_HUGEPAGE);
    }
    data_ = start;
}

PageMapping::~PageMapping() {
    if (data_ != nullptr) ::munmap(data_, length_);
}

PageMapping::PageMapping(PageMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      huge_(other.huge_) {}

PageMapping& PageMapping::operator=(PageMapping&& other) noexcept {
    if (this != &other) {
        // Unmapped before taking the other's pages, which would otherwise leak.
        if (data_ != nullptr) ::munmap(data_, length_);
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
        huge_ = other.huge_;
    }
    return *this;
}

bool PageMapping::moveInto(PageMapping& larger) noexcept {
    // An empty mapping has nothing to move, which counts as success.
    if (data_ == nullptr) return true;
    // The moved pages replace the larger mapping's, whose place keeps its alignment.
    if (::mremap(data_, length_, larger.length_, MREMAP_MAYMOVE | MREMAP_FIXED, larger.data_) ==
        MAP_FAILED) {
        return false;
    }
    if (larger.huge_) ::madvise(larger.data_, larger.length_, MADV_HUGEPAGE);
    data_ = nullptr;  // unmapped by the move
    length_ = 0;
    return true;
}

}  // namespace platform
