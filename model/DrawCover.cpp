// The book's cover: its own image fitted and centred, or else a drawn cover, a brown rounded panel
// with the title in white. Everything is made afresh on each call; the graphics state is left as
// drawing leaves it.
#include "model/BookPreview.h"
#include "platform/drawing/Drawing.h"

namespace model {
namespace {

using platform::Rect;

constexpr double cornerRadius = 4;
constexpr double textInsetX = 0.1;  // of the width, on the left and on the right
constexpr double textInsetY = 0.2;  // of the height, at the top and at the bottom
constexpr double widthPerTitlePoint = 11;
constexpr double minimumTitleSize = 10;

bool drawFitted(const platform::Image& image, const Rect& in) {
    const platform::Size size = image.size();
    const double widthRatio = in.width / size.width;
    const double heightRatio = in.height / size.height;
    const double scale = heightRatio < widthRatio ? heightRatio : widthRatio;
    const double drawnWidth = size.width * scale;
    const double drawnHeight = size.height * scale;
    return image.drawInRect({platform::midX(in) - 0.5 * drawnWidth,
                             platform::midY(in) - 0.5 * drawnHeight, drawnWidth, drawnHeight});
}

void drawPanel(const std::string& title, const Rect& in) {
    platform::Color::calibratedRgbColor(0.31, 0.2, 0.16, 1.0).setFill();
    platform::BezierPath::roundedRect(in, cornerRadius, cornerRadius).fill();

    platform::ParagraphStyle style;
    style.setAlignment(platform::TextAlignment::center);
    const Rect textRect = platform::insetRect(in, textInsetX * in.width, textInsetY * in.height);
    const double widthSize = in.width / widthPerTitlePoint;
    const double fontSize = widthSize > minimumTitleSize ? widthSize : minimumTitleSize;
    platform::drawString(title, textRect,
                         {platform::Font::systemFont(fontSize, platform::FontWeight::semibold),
                          platform::Color::whiteColor(), style});
}

}  // namespace

void BookPreview::drawCover(const Rect& in) const {
    // An image whose bytes prove undecodable only when drawn is drawn as no image at all.
    if (cover_ && drawFitted(*cover_, in)) return;
    drawPanel(title_, in);
}

}  // namespace model
