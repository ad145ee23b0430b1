/*
 * Reads values out of a parsed Document's flat node array: a value pairs a shared document with
 * one node. A range walks a container's children from the node right after it up to
 * document.next(container), stepping over each child's subtree. An object member takes two nodes,
 * key then value, so member iteration reads key and key + 1.
 */
#include "platform/json/Json.h"

#include "platform/json/JsonDocument.h"

namespace platform::json {

bool Value::isObject() const noexcept { return node_->kind() == Node::Kind::object; }

bool Value::isArray() const noexcept { return node_->kind() == Node::Kind::array; }

std::optional<std::string_view> Value::string() const noexcept {
    if (node_->kind() != Node::Kind::string) return std::nullopt;
    return document_->textOf(*node_);
}

// Both inline and wide integers come back; every other kind gives nothing.
std::optional<std::int64_t> Value::integer() const noexcept { return document_->integerOf(*node_); }

std::optional<Value> Value::member(std::string_view key) const {
    for (const auto& [name, value] : members()) {
        // A linear scan in document order, so the first of duplicate keys wins.
        if (name == key) return value;
    }
    return std::nullopt;
}

Value::ArrayRange Value::elements() const noexcept {
    return ArrayRange(document_, isArray() ? node_ : nullptr);
}

Value::ObjectRange Value::members() const noexcept {
    return ObjectRange(document_, isObject() ? node_ : nullptr);
}

template <typename Element>
typename Value::Range<Element>::Iterator Value::Range<Element>::begin() const noexcept {
    // For a value of the wrong kind, begin and end are both default iterators with a null node, so
    // they compare equal and the range is empty.
    if (container_ == nullptr) return {};
    return Iterator(document_.get(), container_ + 1);
}

template <typename Element>
typename Value::Range<Element>::Iterator Value::Range<Element>::end() const noexcept {
    if (container_ == nullptr) return {};
    return Iterator(document_.get(), document_->next(container_));
}

template class Value::Range<Value::ArrayElement>;
template class Value::Range<Value::MemberElement>;

Value Value::ArrayElement::at(const Document& document, const Node* node) noexcept {
    return document.valueOf(node);
}

const Node* Value::ArrayElement::after(const Document& document, const Node* node) noexcept {
    return document.next(node);
}

std::pair<std::string_view, Value> Value::MemberElement::at(const Document& document,
                                                            const Node* key) noexcept {
    return {document.textOf(*key), document.valueOf(key + 1)};
}

const Node* Value::MemberElement::after(const Document& document, const Node* key) noexcept {
    // Steps past the value and all its descendants, landing on the next key or the object's end.
    return document.next(key + 1);
}

}  // namespace platform::json
