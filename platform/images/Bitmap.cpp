#include "platform/images/Bitmap.h"

#include <cairo.h>

#include <cstddef>
#include <stdexcept>

#include "platform/images/ImagePixels.h"
#include "platform/images/StraightPixel.h"

namespace platform {

int Bitmap::width() const noexcept { return cairo_image_surface_get_width(pixels_->surface.get()); }

int Bitmap::height() const noexcept {
    return cairo_image_surface_get_height(pixels_->surface.get());
}

Pixel Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) throw std::out_of_range("no such pixel");
    cairo_surface_t* surface = pixels_->surface.get();
    const unsigned char* row =
        cairo_image_surface_get_data(surface) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    return straightPixel(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

}  // namespace platform
