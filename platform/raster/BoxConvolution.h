// The parameters of pixman's separable convolution for a box filter reducing by `scaleX` and
// `scaleY` (at least 1): per axis, the kernel's width in pixels and its subsample bits, then one
// row of weights per subpixel phase, each row summing to one exactly.
#pragma once

#include <pixman.h>

#include <vector>

namespace platform::raster {

std::vector<pixman_fixed_t> boxConvolution(double scaleX, double scaleY);

}  // namespace platform::raster
