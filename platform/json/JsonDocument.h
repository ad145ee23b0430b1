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
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/base/ByteBuffer.h"
#include "platform/json/Json.h"

namespace platform::json {

// One value in 64 bits, so that a hostile document of tiny values ([0,0,0,...] is a node every two
// bytes) costs at most four times its size. The kind takes the low bits and what the kind needs
// takes the rest: a boolean's value, an integer's value or the index of one too wide to fit, a
// string's place in the text, a container's end. A number with no integral value keeps none.
class Node {
  public:
    enum class Kind : std::uint8_t {
        null,
        boolean,
        integer,
        wideInteger,
        number,
        string,
        array,
        object
    };

    // A string's offset and length in the text take this many bits each.
    static constexpr unsigned textBits = 30;
    static constexpr std::size_t maximumTextSize = (std::size_t{1} << textBits) - 1;

    // A null, a number with no integral value, or a container whose end is not known yet.
    explicit Node(Kind kind) noexcept : Node(kind, 0) {}
    static Node boolean(bool value) noexcept { return Node(Kind::boolean, value ? 1 : 0); }
    static bool holds(std::int64_t value) noexcept {
        return value >= -inlineLimit && value < inlineLimit;
    }
    static Node integer(std::int64_t value) noexcept {  // one that holds() accepts
        return Node(Kind::integer, static_cast<std::uint64_t>(value));
    }
    static Node wideInteger(std::size_t index) noexcept { return Node(Kind::wideInteger, index); }
    static Node string(std::size_t offset, std::size_t length) noexcept {
        return Node(Kind::string, offset | std::uint64_t{length} << textBits);
    }
    static Node container(Kind kind, std::size_t end) noexcept { return Node(kind, end); }

    Kind kind() const noexcept { return static_cast<Kind>(bits_ & kindMask); }
    bool isContainer() const noexcept { return kind() == Kind::array || kind() == Kind::object; }

    // The signed shift brings back the sign that the integer's shift into place dropped.
    std::int64_t integer() const noexcept { return static_cast<std::int64_t>(bits_) >> kindBits; }
    std::size_t wideIntegerIndex() const noexcept { return payload(); }
    std::size_t textOffset() const noexcept { return payload() & textMask; }
    std::size_t textLength() const noexcept { return payload() >> textBits; }
    // A container's: the index of the first node after its descendants.
    std::size_t end() const noexcept { return payload(); }

  private:
    static constexpr unsigned kindBits = 3;
    static constexpr std::uint64_t kindMask = (1 << kindBits) - 1;
    static constexpr std::int64_t inlineLimit = std::int64_t{1} << (63 - kindBits);
    static constexpr std::uint64_t textMask = (std::uint64_t{1} << textBits) - 1;
    static_assert(static_cast<unsigned>(Kind::object) <= kindMask);
    static_assert(2 * textBits <= 64 - kindBits);

    Node(Kind kind, std::uint64_t payload) noexcept
        : bits_(payload << kindBits | static_cast<std::uint64_t>(kind)) {}
    std::uint64_t payload() const noexcept { return bits_ >> kindBits; }

    std::uint64_t bits_;
};
static_assert(sizeof(Node) == 8);

// A growing array of plain values in the platform's buffers, which put large ones in huge pages
// and move them rather than copy them as they grow: a hostile document can make hundreds of
// megabytes of nodes, and first touches of small pages are what large memory costs on these
// machines.
template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    std::size_t size() const noexcept { return size_; }
    T* data() noexcept { return reinterpret_cast<T*>(storage_.data()); }
    const T* data() const noexcept { return reinterpret_cast<const T*>(storage_.data()); }
    T& operator[](std::size_t index) noexcept { return data()[index]; }
    const T& operator[](std::size_t index) const noexcept { return data()[index]; }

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
        storage_.grow(capacity * sizeof(T));
        capacity_ = capacity;
    }

    ByteBuffer storage_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct Document : std::enable_shared_from_this<Document> {
    PlainArray<Node> nodes;  // the first one is the top-level value
    PlainArray<char> text;
    PlainArray<std::int64_t> wideIntegers;  // the integers too wide for a node

    std::string_view textOf(const Node& string) const noexcept {
        return {text.data() + string.textOffset(), string.textLength()};
    }

    std::optional<std::int64_t> integerOf(const Node& node) const noexcept {
        switch (node.kind()) {
            case Node::Kind::integer:
                return node.integer();
            case Node::Kind::wideInteger:
                return wideIntegers[node.wideIntegerIndex()];
            default:
                return std::nullopt;
        }
    }

    // The node after this one and all its descendants: its next sibling, or its parent's end.
    const Node* next(const Node* node) const noexcept {
        return node->isContainer() ? nodes.data() + node->end() : node + 1;
    }

    Value valueOf(const Node* node) const noexcept { return Value(shared_from_this(), node); }
};

}  // namespace platform::json
