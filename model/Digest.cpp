#include "model/BookPreview.h"
#include "platform/digest/Sha256.h"

namespace model {

std::string BookPreview::digest(std::span<const std::byte> bytes) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (const std::uint8_t byte : platform::sha256(bytes)) {
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace model
