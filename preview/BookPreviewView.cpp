/*
 * Draws the preview card from a copy of the held record: it fills the view with the window
 * background, draws the cover centred above, then draws the title, author and page label as
 * centred lines in fixed boxes below. Without a record, only the base view draws.
 */
#include "preview/BookPreviewView.h"

#include <algorithm>
#include <string>

#include "platform/drawing/Drawing.h"
#include "platform/drawing/GraphicsContext.h"

namespace preview {

using platform::Color;
using platform::Rect;

namespace {

// One line of text below the cover.
struct Line {
    std::string text;
    double fontSize;
    double boxBottom;
    Color color;
};

// Each text box is inset 30 on both sides, so it is w - 60 wide.
constexpr double textBoxX = 30;
constexpr double textBoxHeight = 34;
// The cover's lowest edge. The highest text box, at 101 + 34 = 135, stays below it.
constexpr double coverBottom = 145;

}  // namespace

void BookPreviewView::drawRect(const Rect& dirtyRect) {
    View::drawRect(dirtyRect);
    if (!book_) return;
    const model::BookPreview book = *book_;

    const Rect bounds = this->bounds();
    const double w = bounds.width;
    const double h = bounds.height;

    Color::windowBackgroundColor().setFill();
    const platform::GraphicsContext* context = platform::GraphicsContext::current();
    // Uses the current context's compositing operation if there is a context, otherwise
    // source-over.
    platform::fillRect(bounds, context ? context->compositingOperation()
                                       : platform::CompositingOperation::sourceOver);

    // For the 640 x 740 card: height = max(570, 80) = 570, width = min(560, 376.2) = 376.2, x =
    // (640 - 376.2) / 2 = 131.9.
    const double coverHeight = std::max(h - 170, 80.0);
    const double coverWidth = std::min(w - 80, 0.66 * coverHeight);
    book.drawCover({(w - coverWidth) * 0.5, coverBottom, coverWidth, coverHeight});

    platform::ParagraphStyle style;
    style.setAlignment(platform::TextAlignment::center);
    const Line lines[] = {
        {book.title(), 24, 101, Color::labelColor()},
        {book.author(), 15, 69, Color::secondaryLabelColor()},
        {book.pageLabel(), 14, 35, Color::secondaryLabelColor()},
    };
    for (const Line& line : lines) {
        platform::drawString(line.text, {textBoxX, line.boxBottom, w - 2 * textBoxX, textBoxHeight},
                             {platform::Font::systemFont(line.fontSize), line.color, style});
    }
}

}  // namespace preview
