// Writes one JSON object as text, for the programs' machine-readable output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::json {

class ObjectWriter {
  public:
    ObjectWriter();
    ~ObjectWriter();
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    void string(std::string_view key, std::string_view value);
    void integer(std::string_view key, std::optional<std::int64_t> value);  // null when absent
    void number(std::string_view key, double value);
    void null(std::string_view key);
    // Opens a nested object under `key`; close it with endObject().
    void beginObject(std::string_view key);
    void endObject();

    // The finished text; closes the outer object.
    std::string finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::json
