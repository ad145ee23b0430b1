// Image decoding on any bytes, and drawing what decodes, which is where an image that keeps its
// bytes decodes them: no image, or one of positive size that draws; never a crash, and never more
// memory than a reduced-size decode needs. The last byte chooses the drawn size, so reductions of
// every degree are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/cairo/Rendering.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::Image> image =
        platform::decodeImage(std::as_bytes(std::span(data, size)));
    if (!image) return 0;
    if (!(image->size().width > 0 && image->size().height > 0)) std::abort();
    const double side = 1 + data[size - 1] % 128;
    platform::drawBitmap({{side, side}}, [&] { image->drawInRect({0, 0, side, side}); });
    return 0;
}
