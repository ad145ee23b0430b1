// Image decoding on any bytes: no image, or an image of a positive natural size that draws; never
// a crash, and never more memory than a reduced-size decode needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/Image.h"
#include "platform/Rendering.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::Image> image =
        platform::Image::decode(std::as_bytes(std::span(data, size)));
    if (image && !(image->size().width > 0 && image->size().height > 0)) std::abort();
    // An image may keep its bytes until drawn: drawing decodes them again, at the size drawn.
    if (image) platform::drawBitmap({{8, 8}}, [&] { image->drawInRect({0, 0, 8, 8}); });
    return 0;
}
