#include "platform/images/BoxFilter.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

template <int channels>
constexpr bool hasAlpha = channels == 2 || channels == 4;

// Red, green and blue weighted by alpha, and alpha; without alpha, the samples as they are. Into
// sums that hold nothing yet (`first`) or that the row adds to. The pointers alias nothing else, so
// that the loops vectorise.
template <int channels, bool first>
void addSamples(const std::uint8_t* __restrict row, std::uint32_t* __restrict sums,
                std::size_t samples) {
    const auto put = [](std::uint32_t& sum, std::uint32_t value) {
        sum = first ? value : sum + value;
    };
    if constexpr (hasAlpha<channels>) {
        for (std::size_t i = 0; i < samples; i += channels) {
            const std::uint32_t alpha = row[i + channels - 1];
            for (int c = 0; c + 1 < channels; ++c) put(sums[i + c], row[i + c] * alpha);
            put(sums[i + channels - 1], alpha);
        }
    } else {
        for (std::size_t i = 0; i < samples; ++i) put(sums[i], row[i]);
    }
}

}  // namespace

BoxFilter::BoxFilter(PixelSize image, int channels, ImagePixels& raster)
    : imageHeight_(image.height),
      rasterHeight_(raster.height()),
      channels_(channels),
      raster_(raster),
      columnStarts_(static_cast<std::size_t>(raster.width()) + 1),
      rasterColumns_(static_cast<std::size_t>(image.width)),
      sampleSums_(static_cast<std::size_t>(image.width * channels)),
      maxRowsInSampleSums_(std::numeric_limits<std::uint32_t>::max() /
                           (channels == 2 || channels == 4 ? 255 * 255 : 255)),
      sums_(4 * (columnStarts_.size() - 1)) {
    const auto width = static_cast<std::int64_t>(columnStarts_.size() - 1);
    for (std::int64_t x = 0; x <= width; ++x) columnStarts_[x] = x * image.width / width;
    for (std::int64_t x = 0; x < width; ++x) {
        std::fill(rasterColumns_.begin() + columnStarts_[x],
                  rasterColumns_.begin() + columnStarts_[x + 1], static_cast<std::uint32_t>(x));
    }
}

void BoxFilter::addRow(const std::uint8_t* row) {
    switch (channels_) {
        case 1:
            take<1>(row);
            break;
        case 2:
            take<2>(row);
            break;
        case 3:
            take<3>(row);
            break;
        default:
            take<4>(row);
            break;
    }
}

template <int channels>
void BoxFilter::take(const std::uint8_t* row) {
    if (rowsInSampleSums_ == 0) {
        addSamples<channels, true>(row, sampleSums_.data(), sampleSums_.size());
    } else {
        addSamples<channels, false>(row, sampleSums_.data(), sampleSums_.size());
    }
    ++rowsSummed_;
    // The raster row ends where the next one's image rows begin.
    if (++imageRow_ == (rasterRow_ + 1) * imageHeight_ / rasterHeight_) {
        writeRasterRow<channels>();
        ++rasterRow_;
        rowsInSampleSums_ = 0;
    } else if (++rowsInSampleSums_ == maxRowsInSampleSums_) {
        addColumns<channels>();
        rowsInSampleSums_ = 0;
    }
}

// Each image column's sample sums into its raster column's sums; without alpha the fourth stays
// unused.
template <int channels>
void BoxFilter::addColumns() {
    constexpr int green = channels < 3 ? 0 : 1;
    constexpr int blue = channels < 3 ? 0 : 2;
    const std::uint32_t* sample = sampleSums_.data();
    for (const std::uint32_t rasterColumn : rasterColumns_) {
        std::uint64_t* sum = &sums_[4 * rasterColumn];
        sum[0] += sample[0];
        sum[1] += sample[green];
        sum[2] += sample[blue];
        if constexpr (hasAlpha<channels>) sum[3] += sample[channels - 1];
        sample += channels;
    }
}

template <int channels>
void BoxFilter::writeRasterRow() {
    addColumns<channels>();
    std::uint32_t* out = raster_.row(static_cast<int>(rasterRow_));
    const auto rounded = [](double mean) { return static_cast<std::uint32_t>(mean + 0.5); };
    // Sums stay far below 2^63: as signed, they convert to double in one instruction.
    const auto real = [](std::uint64_t sum) {
        return static_cast<double>(static_cast<std::int64_t>(sum));
    };
    // Raster columns cover the width of the first or one more image column: the reciprocals of
    // both are worked out once.
    const std::int64_t narrowest = columnStarts_[1] - columnStarts_[0];
    const auto perPixelOf = [&](std::int64_t width) {
        return 1.0 / (static_cast<double>(width) * static_cast<double>(rowsSummed_));
    };
    const double perPixel[2] = {perPixelOf(narrowest), perPixelOf(narrowest + 1)};
    for (std::size_t x = 0; x + 1 < columnStarts_.size(); ++x) {
        std::uint64_t* sum = &sums_[4 * x];
        // Means by multiplication: a division for each channel would cost more than the sums.
        const double pixel = perPixel[columnStarts_[x + 1] - columnStarts_[x] - narrowest];
        const std::uint32_t alpha = hasAlpha<channels> ? rounded(real(sum[3]) * pixel) : 0xff;
        const double perChannel = hasAlpha<channels> ? pixel / 255 : pixel;
        // A premultiplied channel stays within its alpha, whatever the rounding.
        const auto channel = [&](std::uint64_t total) {
            return std::min(alpha, rounded(real(total) * perChannel));
        };
        out[x] = alpha << 24 | channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    rowsSummed_ = 0;
}

}  // namespace platform
