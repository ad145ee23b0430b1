/*
 * Small text helpers for tests: a buffer viewed as a string, the model's digest of a string's
 * bytes, and placeholder substitution.
 */
#include "support/TextBytes.h"

#include <span>

#include "model/Digest.h"

namespace testing_support {

std::string text(const platform::ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

std::string digestOf(std::string_view bytes) {
    return model::digest(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

std::string replacedAll(std::string_view text, std::string_view placeholder,
                        std::string_view value) {
    std::string replaced;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, from)) {
        // Copies the text up to each match and then the value, then resumes after the match:
        // "a{x}b{x}" with "{x}" → "1" gives "a1b1".
        replaced.append(text.substr(from, at - from)).append(value);
        from = at + placeholder.size();
    }
    return replaced.append(text.substr(from));
}

}  // namespace testing_support
