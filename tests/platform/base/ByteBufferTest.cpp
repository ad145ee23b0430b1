// Growing a buffer: its pages move to the larger mapping, from small pages into huge ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "platform/base/ByteBuffer.h"

namespace {

using platform::ByteBuffer;

std::byte patternAt(std::size_t index) { return static_cast<std::byte>(index * 7 % 251); }

TEST(ByteBuffer, GrowingKeepsTheContentsAndTheZeroPadding) {
    ByteBuffer buffer;
    std::size_t filled = 0;
    // From nothing, through small pages, across the huge-page threshold, to several huge pages.
    for (const std::size_t capacity :
         {std::size_t{100}, std::size_t{5000}, std::size_t{2 * 1024 * 1024 - 100},
          std::size_t{5'000'000}, std::size_t{13'000'000}}) {
        buffer.grow(capacity);
        ASSERT_EQ(buffer.size(), filled);
        for (std::size_t index = filled; index < capacity; ++index) {
            buffer.data()[index] = patternAt(index);
        }
        filled = capacity;
        buffer.setSize(filled);
        ASSERT_EQ(buffer.size(), filled);

        std::size_t wrong = 0;
        for (std::size_t index = 0; index < filled; ++index) {
            wrong += buffer.data()[index] != patternAt(index);
        }
        EXPECT_EQ(wrong, 0u) << "after growing to " << capacity;
        const std::byte* padding = buffer.data() + filled;
        EXPECT_TRUE(std::all_of(padding, padding + ByteBuffer::padding,
                                [](std::byte byte) { return byte == std::byte{0}; }));
    }
    buffer.grow(10);  // never shrinks
    EXPECT_EQ(buffer.size(), filled);
    EXPECT_EQ(buffer.data()[filled - 1], patternAt(filled - 1));
}

}  // namespace
