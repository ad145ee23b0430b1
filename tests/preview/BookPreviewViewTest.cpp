// The preview card: what a drawing pass asks of the drawing surface for each size of view, and
// that it draws nothing at all before it has a record.
#include "preview/BookPreviewView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/text/GlyphCoverage.h"
#include "support/GeometryAssertions.h"
#include "support/RecordingGraphicsContext.h"
#include "support/TestRows.h"

namespace {

using platform::Color;
using platform::CompositingOperation;
using platform::Rect;
using testing_support::DrawingOperation;
using testing_support::DrawString;
using testing_support::FillRect;
using testing_support::FillRoundedRect;
using testing_support::RecordingGraphicsContext;
using testing_support::rectsNearlyEqual;
using testing_support::SetFillColor;

// Without a cover image the drawn cover's panel shows exactly the cover area.
model::BookPreview bookWithoutCover() {
    return {"The Lighthouse Keeper", "Marta Nováková", std::nullopt, 1234};
}

// Runs one display pass while a recording context is the current one, and returns what it recorded
// in order. The context reports compositing as its operation, which is sourceOver unless a test
// asks for another.
std::vector<DrawingOperation> displayed(
    preview::BookPreviewView& view,
    CompositingOperation compositing = CompositingOperation::sourceOver) {
    RecordingGraphicsContext context(compositing);
    // Must stay alive through display(), which draws into the current context.
    const platform::CurrentGraphicsContext current(context);
    view.display();
    return context.operations();
}

struct CardCase {
    std::string name;
    double width;
    double height;
    // The rounded panel's rectangle in view coordinates. Its top is 145 in every row.
    Rect coverArea;
};

class BookPreviewViewLayout : public ::testing::TestWithParam<CardCase> {};

// Draws the background, the cover and the three lines.
TEST_P(BookPreviewViewLayout, DrawsTheCard) {
    const CardCase& c = GetParam();
    preview::BookPreviewView view({0, 0, c.width, c.height});
    const model::BookPreview book = bookWithoutCover();
    view.setBook(book);

    const std::vector<DrawingOperation> operations = displayed(view);

    // Background, the drawn cover's colour, panel and title, then the three lines.
    ASSERT_EQ(operations.size(), 8u);
    // Operations 0 and 1 paint the whole bounds in the window background, whatever the view size.
    EXPECT_EQ(operations[0], DrawingOperation(SetFillColor{Color::windowBackgroundColor()}));
    EXPECT_EQ(operations[1], DrawingOperation(FillRect{{0, 0, c.width, c.height},
                                                       CompositingOperation::sourceOver}));
    // Operations 2 and 4 (the drawn cover's colour and title) are not checked here. The panel's
    // values, such as 131.9, are fractional, so it is compared within a tolerance.
    const auto* panel = std::get_if<FillRoundedRect>(&operations[3]);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(rectsNearlyEqual(panel->rect, c.coverArea));

    // DrawString equality includes the paragraph style, so a change of alignment fails the
    // comparison.
    platform::ParagraphStyle centred;
    centred.setAlignment(platform::TextAlignment::center);
    struct Line {
        std::string text;
        double fontSize;
        // The box's y, measured up from the view's bottom edge. With a 740-point view, the title's
        // 101 and height 34 place it at rows 605 to 639 from the top.
        double boxBottom;
        Color color;
    };
    const Line lines[] = {
        {book.title(), 24, 101, Color::labelColor()},
        {book.author(), 15, 69, Color::secondaryLabelColor()},
        {book.pageLabel(), 14, 35, Color::secondaryLabelColor()},
    };
    for (int index = 0; index < 3; ++index) {
        const Line& line = lines[index];
        // The three lines are operations 5, 6 and 7, after the five background and cover
        // operations.
        const auto* drawn = std::get_if<DrawString>(&operations[5 + index]);
        ASSERT_NE(drawn, nullptr) << "line " << index + 1;
        // Each box sits 30 points in from both sides, so its width is c.width - 60: 580 for a
        // 640-wide view and 240 for a 300-wide one.
        EXPECT_EQ(*drawn,
                  (DrawString{line.text,
                              {30, line.boxBottom, c.width - 60, 34},
                              {platform::Font::systemFont(line.fontSize), line.color, centred}}));
    }
}

// Each expected panel is centred on the view. 131.9 + 376.2 / 2 = 320 and 293.6 + 52.8 / 2 = 320
// for 640-wide views, and 40 + 220 / 2 = 150 for the 300-wide view.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, BookPreviewViewLayout,
    ::testing::Values(CardCase{"ControllersFrame", 640, 740, {131.9, 145, 376.2, 570}},
                      CardCase{"NarrowKeepsFortyPointsEachSide", 300, 740, {40, 145, 220, 570}},
                      CardCase{"LowTakesTheMinimumCoverHeight", 640, 200, {293.6, 145, 52.8, 80}}),
    testing_support::rowName<CardCase>);

// Before setBook, a pass records no operation at all, not even the background fill.
TEST(BookPreviewView, DrawsNothingWithoutARecord) {
    preview::BookPreviewView view({0, 0, 640, 740});
    EXPECT_TRUE(displayed(view).empty());
}

// Only the background is a FillRect, since the panel is a FillRoundedRect. It must carry the
// context's copy operation, not a fixed sourceOver.
TEST(BookPreviewView, FillsWithTheContextsCompositingOperation) {
    preview::BookPreviewView view({0, 0, 640, 740});
    view.setBook(bookWithoutCover());
    const std::vector<FillRect> fills = [&] {
        RecordingGraphicsContext context(CompositingOperation::copy);
        const platform::CurrentGraphicsContext current(context);
        view.display();
        return context.all<FillRect>();
    }();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].operation, CompositingOperation::copy);
}

// drawRect with a 10 x 10 dirty rectangle must record exactly what a full display() does.
TEST(BookPreviewView, EveryPassDrawsTheWholeCardFromTheCurrentRecord) {
    preview::BookPreviewView view({0, 0, 640, 740});
    view.setBook(bookWithoutCover());
    const std::vector<DrawingOperation> first = displayed(view);

    RecordingGraphicsContext context;
    {
        const platform::CurrentGraphicsContext current(context);
        view.drawRect({300, 300, 10, 10});
    }
    EXPECT_EQ(context.operations(), first) << "a small dirty rectangle limited the drawing";
    EXPECT_EQ(displayed(view), first) << "a second pass drew another card";

    // Replaces the record: empty author and no third value.
    view.setBook(model::BookPreview("Another Book", "", std::nullopt, std::nullopt));
    const std::vector<DrawString> lines = [&] {
        RecordingGraphicsContext again;
        const platform::CurrentGraphicsContext current(again);
        view.display();
        return again.all<DrawString>();
    }();
    // Four strings are drawn: the cover's title, then the card's title, author and page label. The
    // empty author is still drawn as a string.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].text, "Another Book");
    EXPECT_EQ(lines[2].text, "");
}

// Pango falls back per character to any installed font that has it (fonts-droid-fallback for
// Chinese and Japanese), on the card and in the drawn cover's heavier font alike.
TEST(BookPreviewView, TitlesInAnyScriptHaveEveryGlyph) {
    const std::string titles[] = {
        "红楼梦",              // Chinese
        "ノルウェイの森",      // Japanese
        "ألف ليلة وليلة",      // Arabic
        "מאה שנים של בדידות",  // Hebrew
    };
    for (const std::string& title : titles) {
        preview::BookPreviewView view({0, 0, 640, 740});
        view.setBook(model::BookPreview(title, "", std::nullopt, 1));
        RecordingGraphicsContext context;
        {
            const platform::CurrentGraphicsContext current(context);
            view.display();
        }
        // Weights are collected in drawing order, so the cover's semibold title must come before
        // the card's regular one.
        std::vector<platform::FontWeight> weights;
        for (const DrawString& drawn : context.all<DrawString>()) {
            if (drawn.text != title) continue;
            weights.push_back(drawn.attributes.font.weight);
            // Checked against each font the title is drawn in, since the cover's font differs from
            // the card's.
            EXPECT_EQ(platform::missingGlyphCount(title, drawn.attributes.font), 0)
                << title << " at " << drawn.attributes.font.pointSize << " points";
        }
        EXPECT_EQ(weights,
                  (std::vector{platform::FontWeight::semibold, platform::FontWeight::regular}))
            << "the title is not drawn on the cover and on the card";
    }
    // A character that no font has is counted, so the zeros above mean something.
    EXPECT_GT(platform::missingGlyphCount("\U0010FFFD", platform::Font::systemFont(24)), 0);
}

}  // namespace
