// KestrinPreview as a host runs it: the card in the PNG, PDF or SVG it writes, checked in the
// pixels that a viewer of each file sees; its exit statuses; no output at all when it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/drawing/Drawing.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/SystemColors.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/PngImages.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::Appearance;
using platform::Bitmap;
using platform::Pixel;
using testing_support::BookPackageBuilder;
using testing_support::ProgramRun;
using testing_support::TemporaryDirectory;

ProgramRun runPreview(const std::vector<std::string>& arguments) {
    return testing_support::runProgram(KESTRIN_PREVIEW_PROGRAM, arguments);
}

Pixel windowBackground(Appearance appearance) {
    const platform::RgbaColor color =
        platform::resolvedColor(platform::Color::windowBackgroundColor(), appearance);
    const auto channel = [](double value) {
        return static_cast<std::uint8_t>(std::lround(value * 255));
    };
    return {channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha)};
}

constexpr Pixel red{255, 0, 0, 255};

// Within the rounding of a file format that stores colours its own way.
bool near(Pixel actual, Pixel expected) {
    return std::abs(actual.red - expected.red) <= 2 &&
           std::abs(actual.green - expected.green) <= 2 &&
           std::abs(actual.blue - expected.blue) <= 2 &&
           std::abs(actual.alpha - expected.alpha) <= 2;
}

// Rows of the card, counted from the top, that hold a pixel other than `background`.
int rowsWithInk(const Bitmap& card, int firstRow, int lastRow, Pixel background) {
    int rows = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (!near(card.pixel(x, y), background)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// The 640 x 740 card at one pixel per point, rows counted from the top: the cover area spans
// x 131.9 to 508.1 and rows 25 to 595; the text boxes rows 605 to 639, 637 to 671 and 671 to 705.
// `slack`: pixels more that a converted file may read back as, since poppler stores 72 dpi as
// 2834 pixels per metre (71.98 dpi), which reads back as 640.2 x 740.2 points.
void expectCard(const Bitmap& card, Pixel background, int slack = 0) {
    ASSERT_GE(card.width(), 640);
    ASSERT_LE(card.width(), 640 + slack);
    ASSERT_GE(card.height(), 740);
    ASSERT_LE(card.height(), 740 + slack);
    for (const auto& [x, y] :
         {std::pair{3, 3}, {636, 3}, {3, 736}, {636, 736}, {320, 20}, {100, 300}, {540, 300}}) {
        EXPECT_TRUE(near(card.pixel(x, y), background))
            << "(" << x << ", " << y << ") is not the background";
    }
    // A cover image of the cover area's shape fills it.
    for (const auto& [x, y] : {std::pair{133, 26}, {506, 26}, {133, 593}, {506, 593}, {320, 310}}) {
        EXPECT_TRUE(near(card.pixel(x, y), red)) << "(" << x << ", " << y << ") is not the cover";
    }
    EXPECT_GT(rowsWithInk(card, 605, 636, background), 0) << "no title";
    EXPECT_GT(rowsWithInk(card, 640, 670, background), 0) << "no author";
    EXPECT_GT(rowsWithInk(card, 672, 705, background), 0) << "no page label";
    EXPECT_EQ(rowsWithInk(card, 596, 604, background), 0) << "something between cover and title";
    EXPECT_EQ(rowsWithInk(card, 706, 739, background), 0) << "something below the page label";
}

class PreviewOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        BookPackageBuilder builder;
        // 66 x 100 points: the shape of the 376.2 x 570 cover area, which it fills exactly.
        builder.cover = testing_support::pngOf({66, 100}, [] {
            platform::Color::calibratedRgbColor(1, 0, 0, 1).setFill();
            platform::fillRect({0, 0, 66, 100}, platform::CompositingOperation::copy);
        });
        package = builder.write(packages).string();
    }

    // Converts a vector output to a PNG of one pixel per point with an external tool.
    Bitmap rasterized(const std::string& tool, const std::vector<std::string>& arguments) {
        if (!std::filesystem::exists(tool)) {
            ADD_FAILURE() << tool << " is missing: run scripts/install-deps.sh";
            return testing_support::readPng("");
        }
        const ProgramRun run = testing_support::runProgram(tool, arguments);
        EXPECT_EQ(run.status, 0) << run.output;
        return testing_support::readPng(converted);
    }

    TemporaryDirectory packages;
    TemporaryDirectory outputs;
    std::string package;
    std::string converted = (outputs.path() / "converted.png").string();
};

TEST_F(PreviewOutput, DrawsTheCardIntoAPng) {
    const std::string output = (outputs.path() / "card.png").string();
    const ProgramRun run = runPreview({package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    expectCard(testing_support::readPng(output), windowBackground(Appearance::light));
}

TEST_F(PreviewOutput, DarkAppearanceDrawsWithTheDarkColours) {
    const std::string output = (outputs.path() / "card.png").string();
    const ProgramRun run = runPreview({"--appearance", "dark", "file://" + package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(windowBackground(Appearance::dark), windowBackground(Appearance::light));
    expectCard(testing_support::readPng(output), windowBackground(Appearance::dark));
}

TEST_F(PreviewOutput, ScaleTwoDoublesThePixels) {
    const std::string output = (outputs.path() / "card.png").string();
    const ProgramRun run = runPreview({"--scale", "2", package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    const Bitmap card = testing_support::readPng(output);
    EXPECT_EQ(card.width(), 1280);
    EXPECT_EQ(card.height(), 1480);
}

TEST_F(PreviewOutput, PdfOpensInPoppler) {
    const std::string output = (outputs.path() / "card.pdf").string();
    const ProgramRun run = runPreview({package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string base = (outputs.path() / "converted").string();
    expectCard(rasterized("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", output, base}),
               windowBackground(Appearance::light), 1);
}

TEST_F(PreviewOutput, SvgOpensInLibrsvg) {
    const std::string output = (outputs.path() / "card.SVG").string();
    const ProgramRun run = runPreview({package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    expectCard(
        rasterized("/usr/bin/rsvg-convert", {"-d", "72", "-p", "72", "-o", converted, output}),
        windowBackground(Appearance::light));
}

TEST_F(PreviewOutput, AnUnreadablePackageWritesNothingAndSaysWhy) {
    BookPackageBuilder builder;
    builder.name = "Broken.kbook";
    builder.manifest = "[]";
    const std::string broken = builder.write(packages).string();
    const ProgramRun run = runPreview({broken, (outputs.path() / "card.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "KestrinPreview: " + broken +
                              ": The file is corrupt. (NSCocoaErrorDomain error 259)\n");
    EXPECT_TRUE(outputs.entries().empty());
}

TEST_F(PreviewOutput, WrongUsageWritesNothing) {
    const std::string output = (outputs.path() / "card.png").string();
    const std::vector<std::vector<std::string>> usages = {
        {},
        {package},
        {package, output, "extra"},
        {package, (outputs.path() / "card.jpg").string()},
        {package, (outputs.path() / "png").string()},
        {"--appearance", "blue", package, output},
        {"--appearance", package, output},
        {"--scale", "0", package, output},
        {"--scale", "10", package, output},  // 6400 pixels wide
        {"--size", "300x300", package, output},
        {"--format", "jpg", package, output},
        {"--format", package, output},
        {package, "-.jpg"},
    };
    for (const std::vector<std::string>& arguments : usages) {
        const ProgramRun run = runPreview(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments) << "\n" << run.output;
        EXPECT_NE(run.output.find("Usage: KestrinPreview"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(outputs.entries().empty());
}

}  // namespace
