#include "platform/images/RasterMemory.h"

#include <cstddef>
#include <memory>

#include "platform/base/PageMapping.h"

namespace platform {
namespace {

// Where one huge page costs less than the small pages' faults, in a new process on these machines:
// half a megabyte takes 0.41 ms of faults against 0.22 ms for a huge page, a card's 848 KB cover
// 0.70 ms against 0.12 ms, while a quarter megabyte is cheaper in small pages.
constexpr std::size_t hugePageThreshold = std::size_t{512} << 10;

// The surface owns its mapping through this key and releases it when it goes.
constexpr cairo_user_data_key_t mappingKey{};

void releaseMapping(void* mapping) {
    const std::unique_ptr<PageMapping> owned(static_cast<PageMapping*>(mapping));
}

}  // namespace

CairoSurface newArgbSurface(int width, int height) {
    const auto plainSurface = [&] {
        return CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    };
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0 || height <= 0) return plainSurface();  // Cairo reports what is wrong
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes < hugePageThreshold) return plainSurface();

    auto memory = std::make_unique<PageMapping>(bytes, true);
    if (memory->empty()) return plainSurface();
    CairoSurface surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(memory->data()),
                                            CAIRO_FORMAT_ARGB32, width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &mappingKey, memory.get(), releaseMapping) !=
            CAIRO_STATUS_SUCCESS) {
        return plainSurface();
    }
    memory.release();  // the surface owns it now
    return surface;
}

}  // namespace platform
