/*
 * Answers a bitmap's size and single pixels from its shared raster, after checking the pixel lies
 * within the bitmap.
 */
#include "platform/images/Bitmap.h"

#include <stdexcept>

#include "platform/images/ImagePixels.h"
#include "platform/images/StraightPixel.h"

namespace platform {

int Bitmap::width() const noexcept { return pixels_->width(); }

int Bitmap::height() const noexcept { return pixels_->height(); }

Pixel Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) throw std::out_of_range("no such pixel");
    // Rows are stored pixel per element; straightPixel turns the stored value into a Pixel.
    return straightPixel(pixels_->row(y)[x]);
}

}  // namespace platform
