#include "support/TextBytes.h"

#include <span>

#include "model/BookPreview.h"

namespace testing_support {

std::string text(const platform::ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

std::string digestOf(std::string_view bytes) {
    return model::BookPreview::digest(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

}  // namespace testing_support
