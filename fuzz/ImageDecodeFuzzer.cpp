// Image decoding on any bytes: no image, or an image of a positive natural size; never a crash,
// and never more memory than a reduced-size decode needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::Image> image =
        platform::Image::decode(std::as_bytes(std::span(data, size)));
    if (image && !(image->size().width > 0 && image->size().height > 0)) std::abort();
    return 0;
}
