// The tree behind json::Value: every node of a document in one array, in document order, and the
// bytes of every string in one text. A container's children follow it directly (an object's as
// key, value, key, value, ...), and it records where its last descendant ends, so walking the
// children needs no pointers and building the tree never moves a subtree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace platform::json {

struct Node {
    enum class Kind : std::uint8_t { null, boolean, integer, number, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    std::uint32_t count = 0;  // bytes of a string, elements of an array, members of an object
    union {
        std::int64_t integer = 0;
        double number;
        std::size_t textOffset;  // a string's: where its bytes start in the document's text
        std::size_t end;         // a container's: index of the first node after its descendants
    };

    bool isContainer() const noexcept { return kind == Kind::array || kind == Kind::object; }
};

struct Document : std::enable_shared_from_this<Document> {
    std::vector<Node> nodes;  // the first one is the top-level value
    std::string text;

    std::string_view textOf(const Node& string) const noexcept {
        return std::string_view(text).substr(string.textOffset, string.count);
    }

    // The node after this one and all its descendants: its next sibling, or its parent's end.
    const Node* next(const Node* node) const noexcept {
        return node->isContainer() ? nodes.data() + node->end : node + 1;
    }

    Value valueOf(const Node* node) const noexcept { return Value(shared_from_this(), node); }
};

}  // namespace platform::json
