#include "platform/images/BoxFilter.h"

#include <algorithm>

namespace platform {

BoxFilter::BoxFilter(PixelSize image, int channels, ImagePixels& raster)
    : imageHeight_(image.height),
      rasterHeight_(raster.height()),
      channels_(channels),
      hasAlpha_(channels == 2 || channels == 4),
      raster_(raster),
      columnStarts_(static_cast<std::size_t>(raster.width()) + 1),
      sums_(4 * (columnStarts_.size() - 1)) {
    const auto width = static_cast<std::int64_t>(columnStarts_.size() - 1);
    for (std::int64_t x = 0; x <= width; ++x) columnStarts_[x] = x * image.width / width;
}

void BoxFilter::addRow(const std::uint8_t* row) {
    switch (channels_) {
        case 1:
            add<1>(row);
            break;
        case 2:
            add<2>(row);
            break;
        case 3:
            add<3>(row);
            break;
        default:
            add<4>(row);
            break;
    }
    ++rowsSummed_;
    // The raster row ends where the next one's image rows begin.
    if (++imageRow_ == (rasterRow_ + 1) * imageHeight_ / rasterHeight_) {
        writeRasterRow();
        ++rasterRow_;
    }
}

// Sums of red, green and blue weighted by alpha, and of alpha; without alpha, plain sums and the
// pixel count.
template <int channels>
void BoxFilter::add(const std::uint8_t* row) {
    constexpr bool hasAlpha = channels == 2 || channels == 4;
    constexpr int green = channels < 3 ? 0 : 1;
    constexpr int blue = channels < 3 ? 0 : 2;
    for (std::size_t x = 0; x + 1 < columnStarts_.size(); ++x) {
        std::uint64_t sum[4] = {};
        const std::uint8_t* end = row + channels * columnStarts_[x + 1];
        for (const std::uint8_t* pixel = row + channels * columnStarts_[x]; pixel != end;
             pixel += channels) {
            const unsigned weight = hasAlpha ? pixel[channels - 1] : 1;
            sum[0] += pixel[0] * weight;
            sum[1] += pixel[green] * weight;
            sum[2] += pixel[blue] * weight;
            sum[3] += weight;
        }
        for (int i = 0; i < 4; ++i) sums_[4 * x + i] += sum[i];
    }
}

void BoxFilter::writeRasterRow() {
    std::uint32_t* out = raster_.row(static_cast<int>(rasterRow_));
    const auto rounded = [](double mean) { return static_cast<std::uint32_t>(mean + 0.5); };
    for (std::size_t x = 0; x + 1 < columnStarts_.size(); ++x) {
        std::uint64_t* sum = &sums_[4 * x];
        // Means by multiplication: a division for each channel would cost more than the sums.
        const double perPixel =
            1.0 / (static_cast<double>(columnStarts_[x + 1] - columnStarts_[x]) *
                   static_cast<double>(rowsSummed_));
        const std::uint32_t alpha =
            hasAlpha_ ? rounded(static_cast<double>(sum[3]) * perPixel) : 0xff;
        const double perChannel = hasAlpha_ ? perPixel / 255 : perPixel;
        // A premultiplied channel stays within its alpha, whatever the rounding.
        const auto channel = [&](std::uint64_t total) {
            return std::min(alpha, rounded(static_cast<double>(total) * perChannel));
        };
        out[x] = alpha << 24 | channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    rowsSummed_ = 0;
}

}  // namespace platform
