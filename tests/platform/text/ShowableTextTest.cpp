// How much of a title is handed to text layout: bounded for a title of any length, whatever the
// characters it is made of, so that words after thousands of characters that take no room still
// show, on the drawn cover and on the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "platform/cairo/Rendering.h"
#include "platform/drawing/Drawing.h"
#include "platform/text/ShowableText.h"

namespace {

using platform::Bitmap;
using platform::Rect;

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

const std::string zeroWidthSpace = "\u200B";
const std::string combiningAcute = "\u0301";
const std::string zeroWidthJoiner = "\u200D";

// Titles whose word comes after 3,000 characters that take no room.
std::vector<std::string> roomlessPrefixes() {
    std::string marked = "L";
    marked += repeated(combiningAcute, 3000);
    marked += ' ';
    return {repeated(zeroWidthSpace, 3000), marked, repeated(zeroWidthJoiner, 3000),
            repeated("\uFE0F", 3000)};  // variation selector
}

int lightPixels(const Bitmap& bitmap, const Rect& area) {
    int count = 0;
    for (int y = int(area.y); y < int(area.y + area.height); ++y) {
        for (int x = int(area.x); x < int(area.x + area.width); ++x) {
            const platform::Pixel pixel = bitmap.pixel(x, y);
            count += pixel.alpha > 0 && pixel.red > 160 && pixel.green > 160 ? 1 : 0;
        }
    }
    return count;
}

TEST(ShowableText, WordsAfterCharactersThatTakeNoRoomAreKept) {
    const Rect card{30, 101, 580, 34};  // the card's title box, at 24 points
    for (const std::string& prefix : roomlessPrefixes()) {
        const std::string shown = platform::showablePart(prefix + "Lighthouse", card, 24);
        EXPECT_TRUE(shown.ends_with("Lighthouse")) << shown.size();
        EXPECT_LT(shown.size(), 200u) << "a run of more than 30 shows nothing more";
    }
    // A run as long as a book file allows costs a walk over it, and layout of little.
    const std::string shown = platform::showablePart(
        repeated(zeroWidthSpace, 22'000'000) + "Lighthouse Keeper", card, 24);
    EXPECT_EQ(shown, repeated(zeroWidthSpace, 30) + "Lighthouse Keeper");
}

TEST(ShowableText, LongTitlesAreCutToWhatCanShowAndMadeValid) {
    const std::string title = repeated("Lighthouse ", 6'000'000);
    const std::string shown = platform::showablePart(title, {0, 0, 580, 34}, 24);
    EXPECT_TRUE(title.starts_with(shown));
    EXPECT_GT(shown.size(), 100u);
    EXPECT_LT(shown.size(), 1000u);
    EXPECT_EQ(platform::showablePart(std::string("B\xFFk\0!", 5), {0, 0, 580, 34}, 24),
              "B\uFFFDk\uFFFD!");
    EXPECT_EQ(platform::showablePart("cut \xE2\x82", {0, 0, 580, 34}, 24), "cut \uFFFD\uFFFD");
    // Characters that show as blanks or signs of their own take room: all are kept.
    for (const std::string_view blank : {"\u0600", "\u3164", " "}) {
        const std::string blanks = repeated(blank, 100);
        EXPECT_EQ(platform::showablePart(blanks, {0, 0, 580, 34}, 24), blanks);
    }
}

TEST(ShowableText, WordsAfterCharactersThatTakeNoRoomShowOnCoverAndCard) {
    for (const std::string& prefix : roomlessPrefixes()) {
        SCOPED_TRACE(prefix.substr(0, 8));
        // The drawn cover's text rectangle is (22, 66, 176, 198): rows 66 to 264 from the top.
        const model::BookPreview book(prefix + "Lighthouse", "", std::nullopt, std::nullopt);
        const Bitmap cover = platform::drawBitmap({{220, 330}}, [&] {
            book.drawCover({0, 0, 220, 330});
        });
        EXPECT_GT(lightPixels(cover, {22, 66, 176, 198}), 200);

        // The card's title line, light on clear.
        const Bitmap card = platform::drawBitmap({{640, 140}}, [&] {
            platform::drawString(
                prefix + "Lighthouse", {30, 101, 580, 34},
                {platform::Font::systemFont(24), platform::Color::whiteColor(), {}});
        });
        EXPECT_GT(lightPixels(card, {30, 5, 580, 34}), 200);
    }
}

}  // namespace
