// Strict JSON (RFC 8259) as the book reader needs it: the top-level value is an object or an
// array, the whole input is one document, text is valid UTF-8 (a lone surrogate escape is an
// error), nesting is bounded, and nothing crashes. A parse failure throws
// CocoaError::propertyListReadCorrupt with the parser's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace platform::json {

struct Document;  // the parsed tree; its type stays inside the platform layer
struct Node;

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

    class ArrayRange;
    class ObjectRange;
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

// Parses a whole document.
Value parse(std::span<const std::byte> text);

// Parses and checks a whole document, but keeps only the named members of the top-level object;
// the rest is validated and dropped, so a large document costs no memory for what is not needed.
Value parseKeeping(std::span<const std::byte> text, std::span<const std::string_view> topLevelKeys);

}  // namespace platform::json
