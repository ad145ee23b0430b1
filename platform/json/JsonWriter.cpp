/*
 * Builds one JSON object as text by feeding RapidJSON's writer, which appends to a string buffer
 * kept behind a pointer so the header names no RapidJSON type. The constructor opens the outer
 * object, and each member call writes a key and then its value. beginObject and endObject nest,
 * and finish closes the outer object and copies the buffer out, so every nested object must be
 * closed before finish is called.
 */
#include "platform/json/JsonWriter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace platform::json {

struct ObjectWriter::State {
    rapidjson::StringBuffer buffer;
    // The writer is bound to the buffer above, so the buffer must be declared first, because
    // members are constructed in declaration order.
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

namespace {

void key(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view name) {
    // Passing the length means a name need not be NUL-terminated, and the cast narrows it to
    // RapidJSON's size type.
    writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

}  // namespace

ObjectWriter::ObjectWriter() : state_(std::make_unique<State>()) { state_->writer.StartObject(); }

ObjectWriter::~ObjectWriter() = default;

void ObjectWriter::string(std::string_view name, std::string_view value) {
    key(state_->writer, name);
    state_->writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void ObjectWriter::integer(std::string_view name, std::optional<std::int64_t> value) {
    key(state_->writer, name);
    if (value) {
        state_->writer.Int64(*value);
    } else {
        state_->writer.Null();
    }
}

void ObjectWriter::number(std::string_view name, double value) {
    key(state_->writer, name);
    state_->writer.Double(value);
}

void ObjectWriter::null(std::string_view name) {
    key(state_->writer, name);
    state_->writer.Null();
}

void ObjectWriter::beginObject(std::string_view name) {
    key(state_->writer, name);
    state_->writer.StartObject();
}

void ObjectWriter::endObject() { state_->writer.EndObject(); }

std::string ObjectWriter::finish() {
    state_->writer.EndObject();
    // The text is copied by its size rather than read up to a terminator.
    return {state_->buffer.GetString(), state_->buffer.GetSize()};
}

}  // namespace platform::json
