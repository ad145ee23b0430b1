// The drawing operations on a real canvas: the system's coordinates (points, origin at the bottom
// left), fills and their compositing, rounded corners, text kept inside its rectangle and upright,
// images stretched upright, and the named colours of each appearance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <regex>
#include <string>

#include "model/BookPreview.h"
#include "platform/cairo/Rendering.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoding.h"
#include "support/PngImages.h"
#include "support/TestRows.h"

namespace {

using platform::Bitmap;
using platform::Color;
using platform::Pixel;
using platform::Rect;

// Pixels compare channel by channel with alpha last; clear is fully transparent black.
constexpr Pixel red{255, 0, 0, 255};
constexpr Pixel blue{0, 0, 255, 255};
constexpr Pixel clear{0, 0, 0, 0};

// Sets the colour as the current fill and then fills the rectangle. Source-over is the default, so
// only the compositing cases pass an operation.
void fill(const Color& color, const Rect& rect,
          platform::CompositingOperation operation = platform::CompositingOperation::sourceOver) {
    color.setFill();
    platform::fillRect(rect, operation);
}

// True only when every pixel has zero alpha, colour ignored; a bitmap with no pixels counts as
// clear.
bool isClear(const Bitmap& bitmap) {
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y).alpha != 0) return false;
        }
    }
    return true;
}

// Blue is not looked at. White text passes, while the cover colour (79, 51, 41) fails on both red
// and green, so this separates text from cover.
bool isLight(Pixel pixel) { return pixel.alpha > 0 && pixel.red > 160 && pixel.green > 160; }

struct ScaleCase {
    const char* name;
    double scale;
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.name; }

class ScaleTest : public testing::TestWithParam<ScaleCase> {};

// With the origin at the bottom left, rect {0, 0, 4, 1} is the bottom row and {0, 3, 1, 1} the
// top-left point. At scale 1.5 the side is ceil(6.0) = 6 pixels, so red lands on pixel row 5 and
// blue at (0, 0).
TEST_P(ScaleTest, PointsCountFromTheBottomLeftAtEveryScale) {
    const double scale = GetParam().scale;
    const Bitmap bitmap = platform::drawBitmap({{4, 4}, scale}, [] {
        fill(Color::calibratedRgbColor(1, 0, 0, 1), {0, 0, 4, 1});
        fill(Color::calibratedRgbColor(0, 0, 1, 1), {0, 3, 1, 1});
    });
    // Rounds up, so a scale that leaves a fractional side still gets a pixel for the partial row.
    const int side = static_cast<int>(std::ceil(4 * scale));
    ASSERT_EQ(bitmap.width(), side);
    ASSERT_EQ(bitmap.height(), side);
    EXPECT_EQ(bitmap.pixel(side - 1, side - 1), red);  // bottom row
    EXPECT_EQ(bitmap.pixel(0, 0), blue);               // top left
    EXPECT_EQ(bitmap.pixel(side - 1, 0), clear);
}

// 1.5 checks that a non-integer scale flips rows the same way as whole ones.
INSTANTIATE_TEST_SUITE_P(CairoDrawing, ScaleTest,
                         testing::Values(ScaleCase{"One", 1.0}, ScaleCase{"Two", 2.0},
                                         ScaleCase{"OneAndAHalf", 1.5}),
                         testing_support::rowName<ScaleCase>);

struct OperationCase {
    const char* name;
    platform::CompositingOperation operation;
    Pixel expected;
};

std::ostream& operator<<(std::ostream& out, const OperationCase& c) { return out << c.name; }

class OperationTest : public testing::TestWithParam<OperationCase> {};

// Opaque blue is overlaid with half-transparent red. Source-over gives 255 × 0.5 ≈ 128 red and 127
// blue at full alpha. Copy replaces the blue with red at alpha 128, and clear leaves nothing. The
// tolerance of 1 absorbs rounding; green is 0 in every case and is not checked.
TEST_P(OperationTest, FillsComposeAsTheOperationSays) {
    const OperationCase& c = GetParam();
    const Bitmap bitmap = platform::drawBitmap({{2, 2}}, [&] {
        fill(Color::calibratedRgbColor(0, 0, 1, 1), {0, 0, 2, 2});
        fill(Color::calibratedRgbColor(1, 0, 0, 0.5), {0, 0, 2, 2}, c.operation);
    });
    // Any pixel inside the full fill would do; (1, 1) is the bottom-right one.
    const Pixel pixel = bitmap.pixel(1, 1);
    EXPECT_NEAR(pixel.red, c.expected.red, 1);
    EXPECT_NEAR(pixel.blue, c.expected.blue, 1);
    EXPECT_NEAR(pixel.alpha, c.expected.alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(
    CairoDrawing, OperationTest,
    testing::Values(
        OperationCase{"SourceOver", platform::CompositingOperation::sourceOver, {128, 0, 127, 255}},
        OperationCase{"Copy", platform::CompositingOperation::copy, {255, 0, 0, 128}},
        OperationCase{"Clear", platform::CompositingOperation::clear, clear}),
    testing_support::rowName<OperationCase>);

struct AppearanceCase {
    const char* name;
    platform::Appearance appearance;
    Pixel background;
};

std::ostream& operator<<(std::ostream& out, const AppearanceCase& c) { return out << c.name; }

class AppearanceTest : public testing::TestWithParam<AppearanceCase> {};

// The named colour is resolved against the appearance given as the canvas's third field, not
// against any global setting.
TEST_P(AppearanceTest, NamedColoursFollowTheAppearance) {
    const Bitmap bitmap = platform::drawBitmap({{2, 2}, 1, GetParam().appearance}, [] {
        fill(Color::windowBackgroundColor(), {0, 0, 2, 2});
    });
    EXPECT_EQ(bitmap.pixel(0, 0), GetParam().background);
}

INSTANTIATE_TEST_SUITE_P(
    CairoDrawing, AppearanceTest,
    testing::Values(AppearanceCase{"Light", platform::Appearance::light, {250, 250, 250, 255}},
                    AppearanceCase{"Dark", platform::Appearance::dark, {36, 36, 36, 255}}),
    testing_support::rowName<AppearanceCase>);

// A preview with an empty title and no optional parts still draws its plain cover.
TEST(CairoDrawing, TheDrawnCoverHasRoundedCornersAndTheCoverColour) {
    const model::BookPreview book("", "", std::nullopt, std::nullopt);
    const Bitmap bitmap = platform::drawBitmap({{40, 60}}, [&] { book.drawCover({0, 0, 40, 60}); });
    // 0.31, 0.2 and 0.16 of 255, give or take the rounding of 16-bit colour.
    const Pixel centre = bitmap.pixel(20, 30);
    EXPECT_NEAR(centre.red, 79, 1);
    EXPECT_NEAR(centre.green, 51, 1);
    EXPECT_NEAR(centre.blue, 41, 1);
    EXPECT_EQ(centre.alpha, 255);
    // The middle of the top edge is opaque, so the rounding reaches only the corners.
    EXPECT_EQ(bitmap.pixel(20, 0).alpha, 255);
    // The four extreme pixels must be fully transparent, which a rounded corner of any useful
    // radius gives.
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 59}, {39, 59}}) {
        EXPECT_EQ(bitmap.pixel(x, y).alpha, 0) << x << ", " << y;
    }
}

TEST(CairoDrawing, TextStaysInsideItsRectangle) {
    std::string title;
    // 60 copies of "Harbour " make 480 characters, far more than fit, so the test exercises the
    // clipping.
    for (int i = 0; i < 60; ++i) title += "Harbour ";
    const model::BookPreview book(title, "", std::nullopt, std::nullopt);
    // The text rectangle is (10, 30, 80, 90): rows 30 to 120 from the top, columns 10 to 90.
    const Bitmap bitmap = platform::drawBitmap({{100, 150}}, [&] {
        book.drawCover({0, 0, 100, 150});
    });
    int lightInside = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // The rectangle (10, 30, 80, 90) counts from the bottom of the 150-point canvas. Its
            // top is 150 − 120 = 30 rows from the top and its bottom 150 − 30 = 120, with columns
            // 10 to 90.
            const bool inside = x >= 10 && x < 90 && y >= 30 && y < 120;
            if (!isLight(bitmap.pixel(x, y))) continue;
            EXPECT_TRUE(inside) << "text at " << x << ", " << y;
            // Stops at the first stray pixel so one overflow does not report thousands of
            // failures.
            if (!inside) return;
            ++lightInside;
        }
    }
    // More than 500 light pixels inside shows the text was drawn and not merely clipped away.
    EXPECT_GT(lightInside, 500);
}

TEST(CairoDrawing, TextHangsUprightFromTheTopEdge) {
    // A "T" has its bar at the top: mirrored text would have it at the bottom.
    const Bitmap bitmap = platform::drawBitmap({{200, 100}}, [] {
        platform::drawString("TTTT", {0, 0, 200, 100},
                             {platform::Font::systemFont(40, platform::FontWeight::semibold),
                              Color::calibratedRgbColor(1, 1, 1, 1),
                              {}});
    });
    // firstRow and lastRow bound the inked rows; widestRow is the row with the most light pixels,
    // which for "T" is the bar.
    int firstRow = -1, lastRow = -1, widestRow = -1, widest = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        int count = 0;
        for (int x = 0; x < bitmap.width(); ++x) count += isLight(bitmap.pixel(x, y)) ? 1 : 0;
        if (count == 0) continue;
        if (firstRow < 0) firstRow = y;
        lastRow = y;
        // The comma expression sets both values. Because the comparison is strict, the first row
        // of the widest count is kept, which favours the top.
        if (count > widest) widest = count, widestRow = y;
    }
    ASSERT_GE(firstRow, 0) << "no text drawn";
    EXPECT_LT(firstRow, 20) << "the first line does not start at the top edge";
    // The bar must lie above the midpoint of the inked span, so text drawn upside down fails here.
    EXPECT_LT(widestRow, (firstRow + lastRow) / 2) << "the letters are upside down";
}

TEST(CairoDrawing, ImagesAreStretchedUprightIntoTheirRectangle) {
    // One pixel wide, two high: red above blue.
    const std::string png = testing_support::pngOf({1, 2}, [] {
        // In the 2-point-high image, y = 1 is the upper pixel because the origin is at the bottom
        // left, so red is on top.
        fill(Color::calibratedRgbColor(1, 0, 0, 1), {0, 1, 1, 1});
        fill(Color::calibratedRgbColor(0, 0, 1, 1), {0, 0, 1, 1});
    });
    const std::optional<platform::Image> image =
        platform::decodeImage(std::as_bytes(std::span(png.data(), png.size())));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), (platform::Size{1, 2}));

    const Bitmap bitmap = platform::drawBitmap({{40, 60}}, [&] {
        image->drawInRect({10, 10, 20, 40});
    });
    // The rectangle covers rows 10 to 50 from the top and columns 10 to 30.
    // Between the two rows the colours blend; near the edges they are pure.
    EXPECT_EQ(bitmap.pixel(20, 12), red);
    // The corner pixels of the rectangle are pure, so the image is not blended with the
    // transparent surroundings at its edges.
    EXPECT_EQ(bitmap.pixel(10, 10), red);
    EXPECT_EQ(bitmap.pixel(29, 49), blue);
    EXPECT_EQ(bitmap.pixel(20, 48), blue);
    // Two points beyond each side stay clear, so scaling does not bleed outside the rectangle.
    for (const auto& [x, y] : {std::pair{20, 8}, {20, 52}, {8, 30}, {32, 30}}) {
        EXPECT_EQ(bitmap.pixel(x, y), clear) << x << ", " << y;
    }
}

constexpr Pixel black{0, 0, 0, 255};
constexpr Pixel white{255, 255, 255, 255};
constexpr Pixel grey{128, 128, 128, 255};

struct DevicePixelsCase {
    const char* name;
    double scale;
    Pixel first, second;  // the first two pixels of a row
};

std::ostream& operator<<(std::ostream& out, const DevicePixelsCase& c) { return out << c.name; }

class DevicePixelsTest : public testing::TestWithParam<DevicePixelsCase> {};

TEST_P(DevicePixelsTest, ImagesAreDecodedForTheDevicePixelsTheyCover) {
    // Black and white stripes a pixel wide, 16 pixels square, drawn 8 points square: 8 pixels at
    // scale 1, where each pixel is the mean of two stripes; at scale 2 every stripe shows.
    const std::string png = testing_support::pngOf({16, 16}, [] {
        for (int x = 0; x < 16; ++x) {
            // x % 2 makes even columns black and odd ones white, which is why the first device
            // pixel at scale 2 is black and the second white.
            fill(Color::calibratedRgbColor(x % 2, x % 2, x % 2, 1), {double(x), 0, 1, 16});
        }
    });
    const std::optional<platform::Image> image =
        platform::decodeImage(std::as_bytes(std::span(png.data(), png.size())));
    ASSERT_TRUE(image);
    const DevicePixelsCase& c = GetParam();
    const Bitmap bitmap = platform::drawBitmap({{8, 8}, c.scale}, [&] {
        image->drawInRect({0, 0, 8, 8});
    });
    // Row 5 is an arbitrary inner row; the stripes are vertical, so every row is alike.
    EXPECT_EQ(bitmap.pixel(0, 5), c.first);
    EXPECT_EQ(bitmap.pixel(1, 5), c.second);
}

INSTANTIATE_TEST_SUITE_P(CairoDrawing, DevicePixelsTest,
                         testing::Values(DevicePixelsCase{"ScaleOne", 1, grey, grey},
                                         DevicePixelsCase{"ScaleTwo", 2, black, white}),
                         testing_support::rowName<DevicePixelsCase>);

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct EmptyRectCase {
    const char* name;
    Rect rect;
};

std::ostream& operator<<(std::ostream& out, const EmptyRectCase& c) { return out << c.name; }

class EmptyRectTest : public testing::TestWithParam<EmptyRectCase> {};

// Neither the cover nor a plain fill may mark any pixel. This holds for rectangles with zero
// width, negative height, a NaN origin or infinite width.
TEST_P(EmptyRectTest, EmptyOrUnboundedRectanglesShowNothing) {
    const model::BookPreview book("Title", "", std::nullopt, std::nullopt);
    const Rect& rect = GetParam().rect;
    const Bitmap bitmap = platform::drawBitmap({{20, 20}}, [&] {
        book.drawCover(rect);
        fill(Color::calibratedRgbColor(1, 0, 0, 1), rect);
    });
    EXPECT_TRUE(isClear(bitmap));
}

INSTANTIATE_TEST_SUITE_P(CairoDrawing, EmptyRectTest,
                         testing::Values(EmptyRectCase{"NoWidth", Rect{5, 5, 0, 10}},
                                         EmptyRectCase{"NegativeHeight", Rect{5, 5, 10, -4}},
                                         EmptyRectCase{"NanOrigin", Rect{nan, 0, 10, 10}},
                                         EmptyRectCase{"InfiniteWidth", Rect{0, 0, infinity, 10}}),
                         testing_support::rowName<EmptyRectCase>);

// writeVector takes a file descriptor, hence fileno. The unique_ptr closes the temporary file when
// the function returns.
std::string vectorDocument(platform::VectorFormat format, const platform::Canvas& canvas,
                           const platform::DrawingPass& draw) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    platform::writeVector(format, canvas, draw, fileno(file.get()));
    // Writing leaves the file offset at the end; without the rewind the first fgetc would return
    // EOF and the result would be empty.
    std::rewind(file.get());
    std::string bytes;
    for (int ch = std::fgetc(file.get()); ch != EOF; ch = std::fgetc(file.get())) {
        bytes += static_cast<char>(ch);
    }
    return bytes;
}

struct VectorSizeCase {
    const char* name;
    platform::VectorFormat format;
    std::string start;
    std::string size;
};

std::ostream& operator<<(std::ostream& out, const VectorSizeCase& c) { return out << c.name; }

class VectorSizeTest : public testing::TestWithParam<VectorSizeCase> {};

// A 640 × 740-point canvas must appear with those same numbers in the document, so vector output
// is sized in points and not in scaled pixels.
TEST_P(VectorSizeTest, VectorDocumentsMeasureInPoints) {
    const VectorSizeCase& c = GetParam();
    const std::string bytes = vectorDocument(c.format, {{640, 740}}, [] {
        fill(Color::labelColor(), {0, 0, 10, 10});
    });
    // The document's first bytes must be the format's signature.
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
    // The size may appear anywhere; on failure the first 400 bytes are printed for diagnosis.
    EXPECT_NE(bytes.find(c.size), std::string::npos) << bytes.substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(CairoDrawing, VectorSizeTest,
                         testing::Values(VectorSizeCase{"Pdf", platform::VectorFormat::pdf, "%PDF",
                                                        "/MediaBox [ 0 0 640 740 ]"},
                                         VectorSizeCase{"Svg", platform::VectorFormat::svg, "<?xml",
                                                        R"(width="640pt" height="740pt")"}),
                         testing_support::rowName<VectorSizeCase>);

struct VectorImageCase {
    const char* name;
    platform::VectorFormat format;
    const char* imageWidth;  // a pattern whose first group is the image's width in pixels
};

std::ostream& operator<<(std::ostream& out, const VectorImageCase& c) { return out << c.name; }

class VectorImageTest : public testing::TestWithParam<VectorImageCase> {};

TEST_P(VectorImageTest, VectorDocumentsKeepImagesAtTheirPixelSize) {
    // A document may be zoomed: a 16-pixel image drawn 4 points wide keeps its 16 pixels.
    const std::string png = testing_support::pngOf({16, 16}, [] {
        fill(Color::calibratedRgbColor(1, 0, 0, 1), {0, 0, 16, 16});
    });
    const std::optional<platform::Image> image =
        platform::decodeImage(std::as_bytes(std::span(png.data(), png.size())));
    ASSERT_TRUE(image);
    const std::string bytes = vectorDocument(GetParam().format, {{10, 10}}, [&] {
        image->drawInRect({0, 0, 4, 4});
    });
    std::smatch match;
    // Group 1 of the pattern captures the embedded image's width in pixels.
    ASSERT_TRUE(std::regex_search(bytes, match, std::regex(GetParam().imageWidth)))
        << bytes.substr(0, 400);
    // Cairo may pad the image by a pixel or two for its edges.
    EXPECT_GE(std::stoi(match[1]), 16);
}

// The SVG pattern uses the "re" delimiter because it contains `)"`, which would end an undelimited
// raw string.
INSTANTIATE_TEST_SUITE_P(CairoDrawing, VectorImageTest,
                         testing::Values(VectorImageCase{"Pdf", platform::VectorFormat::pdf,
                                                         R"(/Width (\d+))"},
                                         VectorImageCase{"Svg", platform::VectorFormat::svg,
                                                         R"re(<image [^>]*width="(\d+)")re"}),
                         testing_support::rowName<VectorImageCase>);

}  // namespace
