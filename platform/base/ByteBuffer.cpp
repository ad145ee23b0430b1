#include "platform/base/ByteBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace platform {
namespace {

constexpr std::size_t hugePage = 2 * 1024 * 1024;
constexpr std::size_t page = 4096;

std::size_t roundedUp(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

// Whether a buffer of this capacity lives in huge pages.
bool isHuge(std::size_t capacity) { return capacity + ByteBuffer::padding >= hugePage; }

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity) : capacity_(capacity) {
    const std::size_t wanted = capacity + padding;
    const bool huge = isHuge(capacity);
    const std::size_t length = roundedUp(wanted, huge ? hugePage : page);
    // Over-allocate by one huge page so the usable part can start on a huge-page boundary.
    const std::size_t mapped = huge ? length + hugePage : length;
    void* address =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::byte*>(address);
    if (huge) {
        auto* aligned = reinterpret_cast<std::byte*>(
            roundedUp(reinterpret_cast<std::uintptr_t>(start), hugePage));
        if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = mapped - static_cast<std::size_t>(aligned - start) - length;
        if (tail > 0) ::munmap(aligned + length, tail);
        start = aligned;
        ::madvise(start, length, MADV_HUGEPAGE);  // a hint: without it the buffer still works
    }
    storage_ = std::unique_ptr<std::byte, BufferUnmap>(start, BufferUnmap{length});
}

void ByteBuffer::grow(std::size_t capacity) {
    if (capacity <= capacity_) return;
    ByteBuffer larger(capacity);
    if (storage_) {
        const std::size_t length = larger.storage_.get_deleter().length;
        // The moved pages replace the new mapping's, whose place keeps the huge-page alignment.
        if (::mremap(data(), storage_.get_deleter().length, length, MREMAP_MAYMOVE | MREMAP_FIXED,
                     larger.data()) == MAP_FAILED) {
            throw std::bad_alloc();
        }
        storage_.release();  // unmapped by the move
        if (isHuge(capacity)) ::madvise(larger.data(), length, MADV_HUGEPAGE);
    }
    larger.size_ = size_;
    *this = std::move(larger);
}

void ByteBuffer::setSize(std::size_t size) noexcept { size_ = std::min(size, capacity_); }

void BufferUnmap::operator()(std::byte* address) const noexcept { ::munmap(address, length); }

}  // namespace platform
