// Reduction of an image, given row by row from the top, into a raster by box filtering: each
// raster pixel is the mean of the image pixels it covers (premultiplied), so that a large
// reduction shows every pixel instead of aliasing, and a raster of the image's own size shows the
// pixels as they are. The rows of one raster row first add up sample by sample, which vectorises,
// and only then across the image columns of each raster column.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/images/ImagePixels.h"
#include "platform/images/PixelSize.h"

namespace platform {

class BoxFilter {
  public:
    // Rows of image.width pixels of `channels` 8-bit samples each: grey, grey and alpha, RGB or
    // RGBA. The raster is no larger than the image on either side.
    BoxFilter(PixelSize image, int channels, ImagePixels& raster);

    // Takes the next row of the image; the raster row it completes, if any, is written.
    void addRow(const std::uint8_t* row);

  private:
    template <int channels>
    void take(const std::uint8_t* row);
    template <int channels>
    void addColumns();
    template <int channels>
    void writeRasterRow();

    std::int64_t imageHeight_;
    std::int64_t rasterHeight_;
    int channels_;
    ImagePixels& raster_;
    std::vector<std::int64_t> columnStarts_;    // per raster column, and the image width at the end
    std::vector<std::uint32_t> rasterColumns_;  // per image column, the raster column it is in
    // Per image sample, the sum over the rows taken since the sums were last added into sums_,
    // weighted by alpha where there is alpha; as many rows as 32 bits hold.
    std::vector<std::uint32_t> sampleSums_;
    std::uint32_t rowsInSampleSums_ = 0;
    std::uint32_t maxRowsInSampleSums_;
    std::vector<std::uint64_t> sums_;  // four per raster column: red, green, blue and alpha
    std::int64_t imageRow_ = 0;
    std::int64_t rasterRow_ = 0;
    std::uint64_t rowsSummed_ = 0;
};

}  // namespace platform
