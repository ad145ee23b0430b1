#include "platform/raster/BoxConvolution.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {
namespace {

// A box of width r over square pixels: the weight of the pixel whose centre lies x away, a
// trapezoid of width r + 1.
double boxWeight(double x, double r) {
    const double half = (r + 1) / 2;
    return std::max(0.0, std::min(std::min(r, 1.0), std::min(half - x, half + x)));
}

int boxWidth(double r) { return r < 1.0 ? 2 : static_cast<int>(std::ceil(r + 1)); }

int subsampleBits(double r, int width) {
    int bits = 0;
    if (width > 1) {
        while (r * (1 << bits) <= 128.0) ++bits;
    }
    return bits;
}

void appendWeights(std::vector<pixman_fixed_t>& out, double r, int width, int bits) {
    const int phases = 1 << bits;
    const double step = 1.0 / phases;
    for (int phase = 0; phase < phases; ++phase) {
        const double frac = (phase + .5) * step;
        // The centre of the leftmost pixel the kernel reaches.
        const double first = std::ceil(frac - width / 2.0 - 0.5) - frac + 0.5;
        const std::size_t start = out.size();
        double total = 0;
        for (int j = 0; j < width; ++j) {
            const double weight = boxWeight(first + j, r);
            total += weight;
            out.push_back(pixman_double_to_fixed(weight));
        }
        // Normalised in fixed point; what rounding leaves over goes to the middle pixel.
        const double reciprocal = 1 / total;
        pixman_fixed_t sum = 0;
        for (int j = 0; j < width; ++j) {
            pixman_fixed_t& weight = out[start + j];
            weight = static_cast<pixman_fixed_t>(weight * reciprocal);
            sum += weight;
        }
        out[start + width / 2] += pixman_fixed_1 - sum;
    }
}

}  // namespace

std::vector<pixman_fixed_t> boxConvolution(double scaleX, double scaleY) {
    const int widthX = boxWidth(scaleX), widthY = boxWidth(scaleY);
    const int bitsX = subsampleBits(scaleX, widthX), bitsY = subsampleBits(scaleY, widthY);
    std::vector<pixman_fixed_t> params{pixman_int_to_fixed(widthX), pixman_int_to_fixed(widthY),
                                       pixman_int_to_fixed(bitsX), pixman_int_to_fixed(bitsY)};
    appendWeights(params, scaleX, widthX, bitsX);
    appendWeights(params, scaleY, widthY, bitsY);
    return params;
}

}  // namespace platform::raster
