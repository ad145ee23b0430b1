// PNG output: the pixels read back from the file are the ones drawn, whether the picture is opaque
// (written without an alpha channel) or has clear and translucent pixels, at any shape, and a
// failed write reports why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/base/FileDescriptor.h"
#include "platform/cairo/Rendering.h"
#include "platform/drawing/Drawing.h"
#include "platform/images/ImagePixels.h"
#include "platform/png/PngWriting.h"
#include "support/PngImages.h"
#include "support/TestRows.h"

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

// Rasters made word by word, of every shape and of pixels that do not compress, which the file
// holds in many chunks.
enum class Alpha { opaque, translucent, clear };

struct ShapeCase {
    const char* name;
    int width;
    int height;
    Alpha alpha;
    bool noise;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

// A premultiplied pixel of the straight colour in the low 24 bits of `colour`.
std::uint32_t premultiplied(std::uint32_t colour, std::uint32_t alpha) {
    const auto channel = [&](int shift) { return ((colour >> shift & 255) * alpha + 127) / 255; };
    return alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

Bitmap rasterOf(const ShapeCase& c) {
    std::optional<platform::ImagePixels> raster =
        platform::ImagePixels::transparent(c.width, c.height);
    std::uint32_t noise = 1;
    for (int y = 0; y < c.height; ++y) {
        std::uint32_t* row = raster->row(y);
        for (int x = 0; x < c.width; ++x) {
            noise = noise * 1664525 + 1013904223;
            const std::uint32_t colour = c.noise ? noise : std::uint32_t(x * 7 + y * 3) * 0x010305;
            const std::uint32_t alpha = c.alpha == Alpha::opaque  ? 255
                                        : c.alpha == Alpha::clear ? 0
                                                                  : (noise >> 24 | 1) & 255;
            row[x] = premultiplied(colour, alpha);
        }
    }
    return Bitmap(std::make_shared<const platform::ImagePixels>(std::move(*raster)));
}

class PngShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(PngShapes, ReadBackTheSame) {
    const Bitmap written = rasterOf(GetParam());
    const std::string png = testing_support::pngOf(written);
    EXPECT_EQ(colourType(png), GetParam().alpha == Alpha::opaque ? 2 : 6);
    expectSamePixels(written, testing_support::pixelsOfPng(png));
}

INSTANTIATE_TEST_SUITE_P(PngWriting, PngShapes,
                         testing::Values(ShapeCase{"OnePixel", 1, 1, Alpha::opaque, false},
                                         ShapeCase{"OneClearPixel", 1, 1, Alpha::clear, false},
                                         ShapeCase{"Wide", 3001, 2, Alpha::opaque, false},
                                         ShapeCase{"Tall", 2, 3001, Alpha::translucent, false},
                                         ShapeCase{"OpaqueNoise", 200, 151, Alpha::opaque, true},
                                         ShapeCase{"TranslucentNoise", 151, 150, Alpha::translucent,
                                                   true}),
                         testing_support::rowName<ShapeCase>);

struct FailedWriteCase {
    const char* name;
    const char* device;  // opened for writing, and closed first when `closed`
    bool closed;
    std::errc error;
};

std::ostream& operator<<(std::ostream& out, const FailedWriteCase& c) { return out << c.name; }

class FailedWrites : public testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedWrites, ReportTheReason) {
    const FailedWriteCase& c = GetParam();
    platform::FileDescriptor file(::open(c.device, O_WRONLY | O_CLOEXEC));
    if (file.get() < 0) GTEST_SKIP() << c.device << " cannot be opened";
    const int descriptor = file.get();
    if (c.closed) ::close(file.release());
    try {
        platform::writePng(rasterOf({"", 64, 64, Alpha::opaque, true}), descriptor);
        ADD_FAILURE() << "the write succeeded";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), c.error) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(PngWriting, FailedWrites,
                         testing::Values(FailedWriteCase{"FullDevice", "/dev/full", false,
                                                         std::errc::no_space_on_device},
                                         FailedWriteCase{"ClosedDescriptor", "/dev/null", true,
                                                         std::errc::bad_file_descriptor}),
                         testing_support::rowName<FailedWriteCase>);

}  // namespace
