// Images composed with pixman come out byte for byte as the Cairo graphics context draws them:
// over a large table of random covers fitted into thumbnails of every size and scale, with
// rasters decoded near, below and above the device size, and over named edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "platform/cairo/Rendering.h"
#include "platform/drawing/AffineTransform.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/ImagePixels.h"
#include "platform/images/PixelSize.h"
#include "platform/raster/ImageComposition.h"
#include "support/TestRows.h"

namespace {

using platform::Bitmap;
using platform::ImagePixels;
using platform::Rect;
using platform::Size;

// A raster of premultiplied pixels that vary from one to the next, opaque or not.
Bitmap patternedRaster(int width, int height, bool opaque, std::uint32_t seed) {
    std::optional<ImagePixels> pixels = ImagePixels::transparent(width, height);
    EXPECT_TRUE(pixels);
    std::uint32_t state = seed | 1;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels->row(y);
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const std::uint32_t alpha = opaque ? 255 : state >> 24;
            const auto channel = [&](int shift) { return ((state >> shift) & 0xff) * alpha / 255; };
            row[x] = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
        }
    }
    return Bitmap(std::make_shared<ImagePixels>(std::move(*pixels)));
}

// The cover fitted and centred in the context, as a book's cover is drawn.
Rect fitted(Size natural, Size context) {
    const double widthRatio = context.width / natural.width;
    const double heightRatio = context.height / natural.height;
    const double scale = heightRatio < widthRatio ? heightRatio : widthRatio;
    const double width = natural.width * scale, height = natural.height * scale;
    return {context.width * 0.5 - 0.5 * width, context.height * 0.5 - 0.5 * height, width, height};
}

struct Drawing {
    Size context;
    double scale;
    Rect rect;
    int rasterWidth, rasterHeight;
    bool opaque;
};

std::string describe(const Drawing& d) {
    std::ostringstream out;
    out.precision(17);
    out << "context " << d.context.width << "x" << d.context.height << " at " << d.scale
        << ", rect " << d.rect.x << "," << d.rect.y << " " << d.rect.width << "x" << d.rect.height
        << ", raster " << d.rasterWidth << "x" << d.rasterHeight << (d.opaque ? "" : " with alpha");
    return out.str();
}

// Whether both ways of drawing give the same bytes.
bool drawnAlike(const Drawing& d) {
    const Bitmap raster =
        patternedRaster(d.rasterWidth, d.rasterHeight, d.opaque,
                        static_cast<std::uint32_t>(d.rasterWidth * 7919 + d.rasterHeight));
    const platform::Image image(
        std::make_shared<const platform::ImageContents>(platform::ImageContents{raster}),
        {static_cast<double>(d.rasterWidth), static_cast<double>(d.rasterHeight)});
    const Bitmap cairo =
        platform::drawBitmap({d.context, d.scale}, [&] { image.drawInRect(d.rect); });
    const platform::PlacedImage placed{raster, d.rect};
    const Bitmap composed = platform::composeImages(
        {cairo.width(), cairo.height(), d.scale, d.context.height}, {&placed, 1});
    if (composed.width() != cairo.width() || composed.height() != cairo.height()) return false;
    const std::size_t bytes = static_cast<std::size_t>(cairo.pixels().stride()) * cairo.height();
    return std::memcmp(cairo.pixels().data(), composed.pixels().data(), bytes) == 0;
}

// Uniform in [low, high), from the generator's raw output, which the standard fixes.
double uniform(std::mt19937& random, double low, double high) {
    return low + (high - low) * (random() / 4294967296.0);
}
int uniformInt(std::mt19937& random, int low, int high) {
    return low + static_cast<int>(random() % static_cast<std::uint32_t>(high - low + 1));
}

Drawing randomDrawing(std::mt19937& random) {
    // Thumbnail requests from 16 to 1024 points, a cover at most 0.66 as wide as high.
    const double maxWidth = std::exp(uniform(random, std::log(16), std::log(1024)));
    const double maxHeight = std::exp(uniform(random, std::log(16), std::log(1024)));
    const Size context{std::min(maxWidth, 0.66 * maxHeight), maxHeight};
    constexpr double commonScales[] = {1, 1.5, 2, 3};
    const double scale = random() % 3 == 0 ? uniform(random, 0.3, 4) : commonScales[random() % 4];
    // Covers of 1 to 4000 points, some at a resolution other than 72 dots per inch.
    Size natural{static_cast<double>(uniformInt(random, 1, 4000)),
                 static_cast<double>(uniformInt(random, 1, 4000))};
    if (random() % 4 == 0) natural = {natural.width * 72 / 300, natural.height * 72 / 300};
    const Rect rect = fitted(natural, context);
    // Rasters as decoders give them: the device size, a little more or less, far more, or small.
    const platform::PixelSize device = platform::devicePixels(
        platform::flippedUserSpace(context.height).toDevice(), scale, scale, rect);
    const auto side = [&](std::int64_t pixels) {
        switch (random() % 4) {
            case 0:
                return static_cast<int>(pixels);
            case 1:
                return std::max(1, static_cast<int>(pixels) + uniformInt(random, -3, 3));
            case 2:
                return std::min(4096, static_cast<int>(pixels) * uniformInt(random, 2, 5));
            default:
                return uniformInt(random, 1, 64);
        }
    };
    return {context, scale, rect, side(device.width), side(device.height), random() % 3 != 0};
}

TEST(ImageComposition, RandomCovers) {
    std::mt19937 random(20261217);
    constexpr int cases = 3000;
    int differing = 0;
    for (int i = 0; i < cases; ++i) {
        const Drawing drawing = randomDrawing(random);
        if (!drawnAlike(drawing)) {
            if (++differing <= 5) ADD_FAILURE() << "case " << i << ": " << describe(drawing);
        }
    }
    EXPECT_EQ(differing, 0) << "of " << cases;
}

struct EdgeCase {
    const char* name;
    Drawing drawing;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.name; }

class Edge : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edge, MatchesCairo) {
    EXPECT_TRUE(drawnAlike(GetParam().drawing)) << describe(GetParam().drawing);
}

INSTANTIATE_TEST_SUITE_P(
    ImageComposition, Edge,
    testing::Values(
        // The canvas covered whole, which is painted rather than filled.
        EdgeCase{"CoversCanvas", {{100, 150}, 1, {0, 0, 100, 150}, 100, 150, true}},
        EdgeCase{"BeyondCanvas", {{100, 150}, 2, {-3.5, -2.25, 110, 160}, 57, 81, false}},
        // Whole pixels: aligned boxes, a pure translation, a raster of one pixel.
        EdgeCase{"AlignedScaled", {{100, 150}, 1, {10, 20, 50, 60}, 25, 120, true}},
        EdgeCase{"Translation", {{100, 150}, 1, {10, 20, 50, 60}, 50, 60, false}},
        EdgeCase{"FractionalTranslation", {{100, 150}, 1, {10.3, 20.6, 50, 60}, 50, 60, true}},
        EdgeCase{"OnePixelRaster", {{64, 96}, 3, {5.5, 7.25, 40.1, 60.2}, 1, 1, false}},
        // Within one row or one column of pixels, and smaller than a pixel.
        EdgeCase{"ThinRow", {{64, 96}, 1, {3.2, 40.1, 50.3, 0.6}, 300, 2, true}},
        EdgeCase{"ThinColumn", {{64, 96}, 1.5, {30.7, 3.3, 0.4, 80.9}, 1, 500, true}},
        EdgeCase{"SubPixel", {{16, 24}, 1, {8.1, 8.2, 0.3, 0.4}, 5, 5, false}},
        // Reductions past the box filter's limit of 16, and halving exactly.
        EdgeCase{"FarReduced", {{40, 60}, 1, {1.5, 2.5, 30, 50}, 4000, 4000, true}},
        EdgeCase{"Halved", {{100, 150}, 1, {10, 20, 50, 60}, 100, 120, true}},
        EdgeCase{"Enlarged", {{600, 900}, 2, {0.25, 100.75, 599.5, 700.1}, 3, 4, false}}),
    testing_support::rowName<EdgeCase>);

}  // namespace
