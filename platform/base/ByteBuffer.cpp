/*
 * Creates and grows buffers over a page mapping of capacity plus padding bytes, choosing huge
 * pages by that total size.
 */
#include "platform/base/ByteBuffer.h"

#include <algorithm>
#include <new>
#include <utility>

namespace platform {
namespace {

// Whether a buffer of this capacity lives in huge pages.
bool isHuge(std::size_t capacity) {
    // The padding counts, so a capacity just below a huge page still gets one once the padding is
    // added.
    return capacity + ByteBuffer::padding >= PageMapping::hugePage;
}

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity)
    : memory_(capacity + padding, isHuge(capacity)), capacity_(capacity) {
    if (memory_.empty()) throw std::bad_alloc();
}

void ByteBuffer::grow(std::size_t capacity) {
    if (capacity <= capacity_) return;
    ByteBuffer larger(capacity);
    // The buffer itself is replaced only after its pages have moved; a failed move throws before
    // that.
    if (!memory_.moveInto(larger.memory_)) throw std::bad_alloc();
    larger.size_ = size_;
    *this = std::move(larger);
}

void ByteBuffer::setSize(std::size_t size) noexcept { size_ = std::min(size, capacity_); }

}  // namespace platform
