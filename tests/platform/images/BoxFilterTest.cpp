// A reduction of very many rows into one raster row keeps the exact mean: the row sums that 32
// bits hold are carried over before they could overflow.
#include "platform/images/BoxFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "support/TestRows.h"

namespace {

struct Row {
    const char* name;
    std::vector<std::uint8_t> pixel;
    std::uint32_t mean;  // premultiplied ARGB
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

const std::vector<Row> rows = {
    {"Grey", {200}, 0xffc8c8c8},
    {"GreyAndAlpha", {200, 255}, 0xffc8c8c8},
    {"Rgb", {200, 100, 50}, 0xffc86432},
    {"Rgba", {200, 100, 50, 255}, 0xffc86432},
    {"HalfTransparent", {200, 100, 50, 128}, 0x80643219},
};

class TallReduction : public testing::TestWithParam<Row> {};

TEST_P(TallReduction, KeepsTheMean) {
    // Sums of 255 x 255 over these rows would overflow 32 bits twice over.
    constexpr int width = 3;
    constexpr int height = 140000;
    const std::vector<std::uint8_t>& pixel = GetParam().pixel;
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    std::optional<platform::ImagePixels> raster = platform::ImagePixels::transparent(1, 1);
    ASSERT_TRUE(raster);
    platform::BoxFilter filter({width, height}, static_cast<int>(pixel.size()), *raster);
    for (int y = 0; y < height; ++y) filter.addRow(row.data());
    EXPECT_EQ(raster->row(0)[0], GetParam().mean);
}

INSTANTIATE_TEST_SUITE_P(BoxFilter, TallReduction, testing::ValuesIn(rows),
                         testing_support::rowName<Row>);

}  // namespace
