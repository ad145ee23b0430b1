// PNG output: the pixels read back from the file are the ones drawn, whether the picture is opaque
// (written without an alpha channel) or has clear and translucent pixels.
#include <gtest/gtest.h>

#include <string>

#include "platform/cairo/Rendering.h"
#include "platform/drawing/Drawing.h"
#include "support/PngImages.h"

namespace {

using platform::Bitmap;

constexpr int side = 16;

// The colour type in the image header: the byte after the signature, the header's length and
// type, its width and height, and its bit depth.
int colourType(const std::string& png) { return static_cast<unsigned char>(png.at(25)); }

// A different colour at every pixel, at the alpha `alphaAt` gives for its row and column.
template <typename Alpha>
Bitmap colourSquares(Alpha alphaAt) {
    return platform::drawBitmap({{side, side}}, [&] {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                platform::Color::calibratedRgbColor(x / 15.0, y / 15.0, (x + y) / 30.0,
                                                    alphaAt(x, y))
                    .setFill();
                platform::fillRect({static_cast<double>(x), static_cast<double>(y), 1, 1},
                                   platform::CompositingOperation::copy);
            }
        }
    });
}

void expectSamePixels(const Bitmap& drawn, const Bitmap& read) {
    ASSERT_EQ(read.width(), drawn.width());
    ASSERT_EQ(read.height(), drawn.height());
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const platform::Pixel expected = drawn.pixel(x, y);
            const platform::Pixel actual = read.pixel(x, y);
            EXPECT_EQ(actual, expected) << "pixel " << x << ", " << y;
        }
    }
}

TEST(PngWriting, AnOpaquePictureIsWrittenWithoutAlphaAndReadsBackTheSame) {
    const Bitmap drawn = colourSquares([](int, int) { return 1.0; });
    const std::string png = testing_support::pngOf(drawn);
    EXPECT_EQ(colourType(png), 2);  // RGB
    expectSamePixels(drawn, testing_support::pixelsOfPng(png));
}

TEST(PngWriting, ClearAndTranslucentPixelsKeepTheirAlpha) {
    // Clear, translucent and opaque pixels in one picture; one translucent pixel is enough.
    for (const bool onlyOneTranslucent : {false, true}) {
        const Bitmap drawn = colourSquares([onlyOneTranslucent](int x, int y) {
            if (onlyOneTranslucent) return x == side - 1 && y == side - 1 ? 0.5 : 1.0;
            return (x + side * y) / (side * side - 1.0);
        });
        const std::string png = testing_support::pngOf(drawn);
        EXPECT_EQ(colourType(png), 6);  // RGBA
        expectSamePixels(drawn, testing_support::pixelsOfPng(png));
    }
}

}  // namespace
