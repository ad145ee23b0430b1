// Strict JSON (RFC 8259) as the book reader needs it: the top-level value is an object or an
// array, the whole input is one document, text is valid UTF-8 (a lone surrogate escape is an
// error), nesting is bounded, the document is smaller than 1 GiB, and nothing crashes. A parse
// failure throws CocoaError::propertyListReadCorrupt with the parser's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/base/ByteBuffer.h"

namespace platform::json {

struct Document;  // the parsed tree; its type stays inside the platform layer
class Node;

// One value inside a parsed document. Values share ownership of their document, so a value and
// the texts it hands out stay valid as long as any value of that document is alive.
class Value {
  public:
    bool isObject() const noexcept;
    bool isArray() const noexcept;

    // The text of a JSON string; nothing for any other value.
    std::optional<std::string_view> string() const noexcept;
    // A JSON number with an integral value in the signed 64-bit range (written with a fraction
    // or an exponent too, as 1.0 or 1e2); nothing for other numbers, booleans, strings or null.
    std::optional<std::int64_t> integer() const noexcept;

    // The member of an object with this key (the first, when a key occurs twice); nothing when
    // this is no object or has no such key.
    std::optional<Value> member(std::string_view key) const;

    template <typename Element>
    class Range;
    struct ArrayElement;
    struct MemberElement;
    using ArrayRange = Range<ArrayElement>;
    using ObjectRange = Range<MemberElement>;
    // The elements of an array, in order; empty for any other value.
    ArrayRange elements() const noexcept;
    // The members of an object as (key, value), in document order; empty for any other value.
    ObjectRange members() const noexcept;

  private:
    friend struct Document;
    Value(std::shared_ptr<const Document> document, const Node* node) noexcept
        : document_(std::move(document)), node_(node) {}

    std::shared_ptr<const Document> document_;
    const Node* node_;
};

// What an array holds, each made from its node: a value.
struct Value::ArrayElement {
    using Type = Value;
    static Type at(const Document& document, const Node* node) noexcept;
    static const Node* after(const Document& document, const Node* node) noexcept;
};

// What an object holds, each made from its key's node, which its value's node follows: a member,
// as (key, value).
struct Value::MemberElement {
    using Type = std::pair<std::string_view, Value>;
    static Type at(const Document& document, const Node* key) noexcept;
    static const Node* after(const Document& document, const Node* key) noexcept;
};

// What an array or an object holds, in document order. Iterators make each element as it is
// reached, so walking a long array copies nothing up front. A range keeps its document alive; its
// iterators are valid while the document is.
template <typename Element>
class Value::Range {
  public:
    class Iterator {
      public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;  // yields values, not references
        using value_type = typename Element::Type;
        using reference = typename Element::Type;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        reference operator*() const noexcept { return Element::at(*document_, node_); }
        Iterator& operator++() noexcept {
            node_ = Element::after(*document_, node_);
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator previous = *this;
            ++*this;
            return previous;
        }
        bool operator==(const Iterator& other) const noexcept { return node_ == other.node_; }

      private:
        friend class Range;
        Iterator(const Document* document, const Node* node) noexcept
            : document_(document), node_(node) {}

        const Document* document_ = nullptr;
        const Node* node_ = nullptr;
    };

    Iterator begin() const noexcept;
    Iterator end() const noexcept;

  private:
    friend class Value;
    Range(std::shared_ptr<const Document> document, const Node* container) noexcept
        : document_(std::move(document)), container_(container) {}

    std::shared_ptr<const Document> document_;
    const Node* container_;  // null when the value is not of the range's kind
};

extern template class Value::Range<Value::ArrayElement>;
extern template class Value::Range<Value::MemberElement>;

// All read the text where it lies: the parser relies on the zero padding that follows a buffer's
// contents.

// Parses a whole document.
Value parse(const ByteBuffer& text);

// Parses and checks a whole document, but keeps only the named members of the top-level object
// (the first of each, when a key occurs twice); the rest is validated and dropped, so a large
// document costs no memory for what is not needed. A top-level array keeps no elements.
Value parseKeeping(const ByteBuffer& text, std::span<const std::string_view> topLevelKeys);

// The same, with the same checks and errors, but decoding strings over the text's own bytes rather
// than copying each aside first, which is faster for a document of long strings. The buffer is
// taken, since its bytes are no longer the text afterwards.
Value parseKeepingInPlace(ByteBuffer text, std::span<const std::string_view> topLevelKeys);

}  // namespace platform::json
