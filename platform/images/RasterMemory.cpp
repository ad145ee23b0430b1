#include "platform/images/RasterMemory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {
namespace {

constexpr std::size_t hugePageSize = std::size_t{2} << 20;
constexpr std::size_t hugePageThreshold = std::size_t{1} << 20;

constexpr std::size_t roundedUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// Anonymous memory (zeroed, so transparent) aligned to a huge page and advised to use them.
class HugePageMapping {
  public:
    // Maps at least `bytes`; data() is null when the system gives no memory.
    explicit HugePageMapping(std::size_t bytes) : length_(roundedUp(bytes, hugePageSize)) {
        // Mapped with a huge page to spare, then trimmed to the aligned part.
        void* start = ::mmap(nullptr, length_ + hugePageSize, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start == MAP_FAILED) return;
        const auto first = reinterpret_cast<std::uintptr_t>(start);
        const std::uintptr_t aligned = roundedUp(first, hugePageSize);
        if (aligned > first) ::munmap(start, aligned - first);
        const std::size_t tail = hugePageSize - (aligned - first);
        if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length_), tail);
        data_ = reinterpret_cast<unsigned char*>(aligned);
        ::madvise(data_, length_, MADV_HUGEPAGE);  // only advice: ordinary pages do as well
    }
    ~HugePageMapping() {
        if (data_ != nullptr) ::munmap(data_, length_);
    }
    HugePageMapping(const HugePageMapping&) = delete;
    HugePageMapping& operator=(const HugePageMapping&) = delete;

    unsigned char* data() const noexcept { return data_; }

  private:
    std::size_t length_;
    unsigned char* data_ = nullptr;
};

// The surface owns its mapping through this key and releases it when it goes.
constexpr cairo_user_data_key_t mappingKey{};

void releaseMapping(void* mapping) {
    const std::unique_ptr<HugePageMapping> owned(static_cast<HugePageMapping*>(mapping));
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

    auto memory = std::make_unique<HugePageMapping>(bytes);
    if (memory->data() == nullptr) return plainSurface();
    CairoSurface surface(cairo_image_surface_create_for_data(memory->data(), CAIRO_FORMAT_ARGB32,
                                                             width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &mappingKey, memory.get(), releaseMapping) !=
            CAIRO_STATUS_SUCCESS) {
        return plainSurface();
    }
    memory.release();  // the surface owns it now
    return surface;
}

}  // namespace platform
