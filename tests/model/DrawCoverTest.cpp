// What drawCover asks of the drawing surface: the cover image fitted and centred, or the brown
// panel with the title in its middle region.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "platform/cairo/Rendering.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoding.h"
#include "support/GeneratedImages.h"
#include "support/GeometryAssertions.h"
#include "support/RecordingGraphicsContext.h"
#include "support/TestRows.h"

namespace {

using platform::Rect;
using platform::Size;
using testing_support::DrawImage;
using testing_support::DrawingOperation;
using testing_support::DrawString;
using testing_support::FillRoundedRect;
using testing_support::nearlyEqual;
using testing_support::rectsNearlyEqual;
using testing_support::SetFillColor;

// Builds a preview whose cover exists only as a size, with a null image handle, so drawCover takes
// its image path; the 12 pages play no part in drawing.
model::BookPreview bookWithCover(Size imageSize) {
    // Recording never looks at the pixels, only at the size.
    return {"The Title", "An Author", platform::Image(nullptr, imageSize), 12};
}

// The same preview with no cover at all, so drawCover falls back to the brown panel that shows
// this title.
model::BookPreview bookWithoutCover(std::string title) {
    return {std::move(title), "An Author", std::nullopt, 12};
}

// While `current` lives, the recording context is the current drawing surface, so every request
// drawCover makes is appended to a list instead of touching pixels; the list is read back after
// the call.
std::vector<DrawingOperation> drawCover(const model::BookPreview& book, const Rect& rect) {
    testing_support::RecordingGraphicsContext context;
    const platform::CurrentGraphicsContext current(context);
    book.drawCover(rect);
    return context.operations();
}

// `image` is the cover's own size, `rect` the area offered to drawCover, and `drawn` the rectangle
// the image must land in, compared within the tolerance of rectsNearlyEqual.
struct FittedImageCase {
    std::string name;
    Size image;
    Rect rect;
    Rect drawn;
};

class DrawCoverImageTest : public ::testing::TestWithParam<FittedImageCase> {};

// Draws only the image, fitted and centred.
TEST_P(DrawCoverImageTest, FitsAndCentres) {
    const FittedImageCase& c = GetParam();
    const std::vector<DrawingOperation> operations = drawCover(bookWithCover(c.image), c.rect);
    // Exactly one operation: the image path draws no background, frame or title.
    ASSERT_EQ(operations.size(), 1u);
    const auto* image = std::get_if<DrawImage>(&operations[0]);
    ASSERT_NE(image, nullptr) << "drew something other than the image";
    EXPECT_EQ(image->imageSize, c.image);
    EXPECT_TRUE(rectsNearlyEqual(image->rect, c.drawn));
}

// The expected rectangles come from scaling by the smaller of the two ratios and centring on the
// other axis; for the tall row, 100x400 into 100x150 gives min(1, 0.375) = 0.375, so 37.5x150,
// left at 10 + (100 - 37.5) / 2 = 41.25; for the card row, min(376.2/600, 570/900) = 0.627 gives
// 376.2x564.3, top at 145 + 2.85.
INSTANTIATE_TEST_SUITE_P(
    FittingRule, DrawCoverImageTest,
    ::testing::Values(
        FittedImageCase{
            "WideImageShrunkToTheWidth", {200, 100}, {0, 0, 100, 150}, {0, 50, 100, 50}},
        FittedImageCase{"SmallImageEnlarged", {10, 10}, {0, 0, 100, 150}, {0, 25, 100, 100}},
        FittedImageCase{
            "TallImageLimitedByTheHeight", {100, 400}, {10, 20, 100, 150}, {41.25, 20, 37.5, 150}},
        FittedImageCase{
            "ZeroWidthTakesTheHeightRatio", {0, 100}, {0, 0, 100, 150}, {50, 0, 0, 150}},
        FittedImageCase{"CentredInTheCardsCoverArea",
                        {600, 900},
                        {131.9, 145, 376.2, 570},
                        {131.9, 147.85, 376.2, 564.3}}),
    testing_support::rowName<FittedImageCase>);

// A 0x0 size does not count as no cover: the presence of the image alone picks the image path.
TEST(DrawCover, AnImageWithNoSizeStillTakesTheImagePath) {
    const std::vector<DrawingOperation> operations =
        drawCover(bookWithCover({0, 0}), {0, 0, 100, 150});
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DrawImage>(operations[0]));
}

// Unlike the recorded tests, this one renders into a real 100x150 bitmap, so a failed draw can be
// seen in the pixels: the panel's fill at (50, 10) and a transparent corner at (0, 0).
TEST(DrawCover, AnImageThatFailsToDecodeWhenDrawnGivesTheDrawnCover) {
    // Making the image checks its chunks; only drawing inflates its rows.
    const std::string png =
        testing_support::quadrantPng({.width = 20, .height = 30, .undecodableStream = true});
    std::optional<platform::Image> image =
        platform::decodeImage(std::as_bytes(std::span(png.data(), png.size())));
    ASSERT_TRUE(image);
    // An empty author and no page count, since only the cover matters here.
    const model::BookPreview book("The Title", "", std::move(image), std::nullopt);
    const platform::Bitmap drawn = platform::drawBitmap({{100, 150}}, [&] {
        book.drawCover({0, 0, 100, 150});
    });
    EXPECT_EQ(drawn.pixel(50, 10), (platform::Pixel{79, 51, 40, 255}));  // the panel's brown
    EXPECT_EQ(drawn.pixel(0, 0).alpha, 0);                               // its rounded corner
}

// `fontSize` is the title's expected point size and `textRect` the rectangle its text is laid out
// in.
struct PanelCase {
    std::string name;
    Rect rect;
    double fontSize;
    Rect textRect;
};

class DrawCoverPanelTest : public ::testing::TestWithParam<PanelCase> {};

// Fills the rounded panel, then draws the title.
TEST_P(DrawCoverPanelTest, PanelThenTitle) {
    const PanelCase& c = GetParam();
    const std::vector<DrawingOperation> operations =
        drawCover(bookWithoutCover("Notes from a Northern Harbour"), c.rect);
    // Three operations in this order: the fill colour, the panel with corner radii of 4, then the
    // title in white semibold, centred.
    ASSERT_EQ(operations.size(), 3u);

    EXPECT_EQ(
        operations[0],
        DrawingOperation(SetFillColor{platform::Color::calibratedRgbColor(0.31, 0.2, 0.16, 1.0)}));
    EXPECT_EQ(operations[1], DrawingOperation(FillRoundedRect{c.rect, 4, 4}));

    const auto* title = std::get_if<DrawString>(&operations[2]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Notes from a Northern Harbour");
    EXPECT_TRUE(rectsNearlyEqual(title->rect, c.textRect));
    EXPECT_TRUE(nearlyEqual(title->attributes.font.pointSize, c.fontSize))
        << title->attributes.font.pointSize;
    EXPECT_EQ(title->attributes.font.weight, platform::FontWeight::semibold);
    EXPECT_EQ(title->attributes.foregroundColor, platform::Color::whiteColor());
    EXPECT_EQ(title->attributes.paragraphStyle.alignment(), platform::TextAlignment::center);
}

// The font size is the panel's width over 11, but never below 10: 220 gives 20, 376.2 gives 34.2,
// and 88 gives 8, raised to 10. The text rectangle is inset by a tenth of the width on each side
// and spans the middle three fifths of the height; for 220x330 that is x 22, width 176, y 66,
// height 198.
INSTANTIATE_TEST_SUITE_P(
    DrawnCover, DrawCoverPanelTest,
    ::testing::Values(
        PanelCase{"CardsCoverArea", {131.9, 145, 376.2, 570}, 34.2, {169.52, 259, 300.96, 342}},
        PanelCase{"TwoHundredTwentyWide", {0, 0, 220, 330}, 20, {22, 66, 176, 198}},
        PanelCase{"NarrowTakesTheMinimumSize", {0, 0, 88, 130}, 10, {8.8, 26, 70.4, 78}},
        PanelCase{"WideHasNoMaximumSize", {0, 0, 1100, 1650}, 100, {110, 330, 880, 990}}),
    testing_support::rowName<PanelCase>);

}  // namespace
