// The tree behind json::Value: every node of a document in one array, in document order, and the
// bytes of every string in one text. A container's children follow it directly (an object's as
// key, value, key, value, ...), and it records where its last descendant ends, so walking the
// children needs no pointers and building the tree never moves a subtree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/ByteBuffer.h"
#include "platform/Json.h"

namespace platform::json {

struct Node {
    enum class Kind : std::uint8_t { null, boolean, integer, number, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    std::uint32_t length = 0;  // a string's, in bytes
    union {
        std::int64_t integer = 0;
        double number;
        std::size_t textOffset;  // a string's: where its bytes start in the document's text
        std::size_t end;         // a container's: index of the first node after its descendants
    };

    bool isContainer() const noexcept { return kind == Kind::array || kind == Kind::object; }
};

// A growing array of plain values in the platform's buffers, which put large ones in huge pages: a
// hostile document can make hundreds of megabytes of nodes, and first touches of small pages are
// what large memory costs on these machines.
template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    std::size_t size() const noexcept { return size_; }
    T* data() noexcept { return reinterpret_cast<T*>(storage_.data()); }
    const T* data() const noexcept { return reinterpret_cast<const T*>(storage_.data()); }
    T& operator[](std::size_t index) noexcept { return data()[index]; }

    void append(const T* values, std::size_t count) {
        if (count == 0) return;
        if (count > capacity_ - size_) grow(size_ + count);
        std::memcpy(data() + size_, values, count * sizeof(T));
        size_ += count;
    }
    void push_back(const T& value) { append(&value, 1); }

  private:
    void grow(std::size_t needed) {
        const std::size_t capacity = std::max({needed, capacity_ * 2, 4096 / sizeof(T)});
        ByteBuffer larger(capacity * sizeof(T));
        if (size_ > 0) std::memcpy(larger.data(), storage_.data(), size_ * sizeof(T));
        storage_ = std::move(larger);
        capacity_ = capacity;
    }

    ByteBuffer storage_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct Document : std::enable_shared_from_this<Document> {
    PlainArray<Node> nodes;  // the first one is the top-level value
    PlainArray<char> text;

    std::string_view textOf(const Node& string) const noexcept {
        return {text.data() + string.textOffset, string.length};
    }

    // The node after this one and all its descendants: its next sibling, or its parent's end.
    const Node* next(const Node* node) const noexcept {
        return node->isContainer() ? nodes.data() + node->end : node + 1;
    }

    Value valueOf(const Node* node) const noexcept { return Value(shared_from_this(), node); }
};

}  // namespace platform::json
