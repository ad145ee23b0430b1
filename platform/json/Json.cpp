#include "platform/json/Json.h"

#include "platform/json/JsonDocument.h"

namespace platform::json {

bool Value::isObject() const noexcept { return node_->kind() == Node::Kind::object; }

bool Value::isArray() const noexcept { return node_->kind() == Node::Kind::array; }

std::optional<std::string_view> Value::string() const noexcept {
    if (node_->kind() != Node::Kind::string) return std::nullopt;
    return document_->textOf(*node_);
}

std::optional<std::int64_t> Value::integer() const noexcept { return document_->integerOf(*node_); }

std::optional<Value> Value::member(std::string_view key) const {
    for (const auto& [name, value] : members()) {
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

Value::ArrayRange::Iterator Value::ArrayRange::begin() const noexcept {
    if (array_ == nullptr) return {};
    return Iterator(document_.get(), array_ + 1);
}

Value::ArrayRange::Iterator Value::ArrayRange::end() const noexcept {
    if (array_ == nullptr) return {};
    return Iterator(document_.get(), document_->next(array_));
}

Value Value::ArrayRange::Iterator::operator*() const noexcept { return document_->valueOf(node_); }

Value::ArrayRange::Iterator& Value::ArrayRange::Iterator::operator++() noexcept {
    node_ = document_->next(node_);
    return *this;
}

Value::ObjectRange::Iterator Value::ObjectRange::begin() const noexcept {
    if (object_ == nullptr) return {};
    return Iterator(document_.get(), object_ + 1);
}

Value::ObjectRange::Iterator Value::ObjectRange::end() const noexcept {
    if (object_ == nullptr) return {};
    return Iterator(document_.get(), document_->next(object_));
}

std::pair<std::string_view, Value> Value::ObjectRange::Iterator::operator*() const noexcept {
    return {document_->textOf(*key_), document_->valueOf(key_ + 1)};
}

Value::ObjectRange::Iterator& Value::ObjectRange::Iterator::operator++() noexcept {
    key_ = document_->next(key_ + 1);
    return *this;
}

}  // namespace platform::json
