// KestrinThumbnail as a thumbnailer runs it: the PNG it writes, its exit statuses and its error
// line, and no output at all when it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drawing/Drawing.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/PngImages.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::Bitmap;
using platform::Pixel;
using testing_support::BookPackageBuilder;
using testing_support::ProgramRun;
using testing_support::TemporaryDirectory;

ProgramRun runThumbnailer(const std::vector<std::string>& arguments) {
    return testing_support::runProgram(KESTRIN_THUMBNAIL_PROGRAM, arguments);
}

// Allows one step of difference in each colour channel, but the pixel must be fully opaque.
bool isCoverColour(Pixel pixel) {
    return std::abs(pixel.red - 79) <= 1 && std::abs(pixel.green - 51) <= 1 &&
           std::abs(pixel.blue - 41) <= 1 && pixel.alpha == 255;
}

class ThumbnailOutput : public ::testing::Test {
  protected:
    TemporaryDirectory packages;
    TemporaryDirectory outputs;
    // Initialised after outputs only because it is declared after it; swapping the two members
    // would read a path that has not been made yet.
    std::string output = (outputs.path() / "thumbnail.png").string();
};

TEST_F(ThumbnailOutput, DrawsTheDrawnCoverInACoverShapedPng) {
    BookPackageBuilder builder;
    builder.cover = std::nullopt;
    const std::string package = builder.write(packages).string();

    const ProgramRun run = runThumbnailer({"-s", "256", package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    const Bitmap png = testing_support::readPng(output);
    // The fractional width is rounded up to whole pixels, so the last column is 168.
    EXPECT_EQ(png.width(), 169);  // 0.66 x 256 = 168.96 points
    EXPECT_EQ(png.height(), 256);
    // One pixel near the bottom centre and one at the left edge mid-height, both inside the
    // rounded corners, must show the drawn cover.
    EXPECT_TRUE(isCoverColour(png.pixel(84, 240)));
    EXPECT_TRUE(isCoverColour(png.pixel(2, 128)));
    EXPECT_EQ(png.pixel(0, 0).alpha, 0) << "the corner is not rounded";
    EXPECT_EQ(png.pixel(168, 255).alpha, 0) << "the corner is not rounded";
}

TEST_F(ThumbnailOutput, FitsAWideCoverImageAndLeavesTheBandsClear) {
    BookPackageBuilder builder;
    builder.cover = testing_support::pngOf({4, 2}, [] {
        platform::Color::calibratedRgbColor(1, 0, 0, 1).setFill();
        platform::fillRect({0, 0, 4, 2}, platform::CompositingOperation::copy);
    });
    const std::string package = builder.write(packages).string();

    const ProgramRun run = runThumbnailer({"file://" + package, output});  // 256 by default
    ASSERT_EQ(run.status, 0) << run.output;
    const Bitmap png = testing_support::readPng(output);
    ASSERT_EQ(png.width(), 169);
    ASSERT_EQ(png.height(), 256);
    // Drawn 168.96 x 84.48 points, centred: from 85.76 to 170.24 points below the top.
    constexpr Pixel red{255, 0, 0, 255};
    // Rows 86 to 169 lie wholly inside 85.76 to 170.24, and columns 0 and 167 are the picture's
    // edges, so the picture spans the full width.
    for (const int y : {86, 128, 169}) {
        EXPECT_EQ(png.pixel(0, y), red) << "row " << y;
        EXPECT_EQ(png.pixel(167, y), red) << "row " << y;
    }
    // Row 84 ends before 85.76 and row 171 starts after 170.24, so above and below the fitted
    // picture nothing is drawn.
    for (const int y : {0, 84, 171, 255}) EXPECT_EQ(png.pixel(84, y).alpha, 0) << "row " << y;
}

TEST_F(ThumbnailOutput, ScaleTwoDoublesThePixels) {
    const std::string package = BookPackageBuilder().write(packages).string();
    // A maximum of 300 by 300 gives a cover of 198 by 300 points, 0.66 × 300 wide, which scale 2
    // makes 396 by 600 pixels.
    const ProgramRun run = runThumbnailer({"--scale", "2", "--size", "300x300", package, output});
    ASSERT_EQ(run.status, 0) << run.output;
    const Bitmap png = testing_support::readPng(output);
    EXPECT_EQ(png.width(), 396);
    EXPECT_EQ(png.height(), 600);
}

TEST_F(ThumbnailOutput, AnUnreadablePackageWritesNothingAndSaysWhy) {
    const std::string package = (packages.path() / "Missing.kbook").string();
    const ProgramRun run = runThumbnailer({"-s", "128", package, output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "KestrinThumbnail: " + package +
                              ": The file does not exist. (NSCocoaErrorDomain error 260)\n");
    // The streamed entry is evaluated only when the expectation fails, that is when at least one
    // entry exists.
    EXPECT_TRUE(outputs.entries().empty()) << "left behind: " << outputs.entries()[0];
}

// A folder without a manifest is refused before the package is read; one whose manifest is a
// dangling link is refused by the read itself. Both say the same, write nothing and leave an
// existing output as it was.
TEST_F(ThumbnailOutput, AFolderWithoutAManifestIsRefusedAsTheReadRefusesIt) {
    const std::filesystem::path plain = packages.path() / "Holiday";
    std::filesystem::create_directories(plain / "photos");
    const std::filesystem::path dangling = packages.path() / "Dangling";
    std::filesystem::create_directories(dangling);
    std::filesystem::create_symlink("gone.json", dangling / "manifest.json");
    const std::filesystem::path existing = outputs.path() / "existing.png";
    // A file already at the output path, whose contents must survive the failed runs.
    std::ofstream(existing) << "earlier";

    for (const std::filesystem::path& folder : {plain, dangling}) {
        for (const std::string& uri : {folder.string(), "file://" + folder.string()}) {
            const ProgramRun run = runThumbnailer({"-s", "256", uri, existing.string()});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.output,
                      "KestrinThumbnail: " + uri +
                          ": The file does not exist. (NSCocoaErrorDomain error 260)\n");
        }
    }
    // The existing file is still the only entry, so a failing run leaves no temporary file or
    // partial PNG behind.
    EXPECT_EQ(outputs.entries(), std::vector{existing});
    std::ifstream contents(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(contents), {}), "earlier");
}

TEST_F(ThumbnailOutput, WrongUsageWritesNothing) {
    const std::string package = BookPackageBuilder().write(packages).string();
    // Each row is a command line the thumbnailer must reject with status 2 before writing
    // anything.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {package},
        {package, output, "extra"},
        {"-s", "0", package, output},
        {"-s", "big", package, output},
        {"-s", package, output},
        {"--size", "300", package, output},
        {"--scale", "-1", package, output},
        {"--size", "5000x5000", package, output},
        {"--colour", "red", package, output},
        {"--timeout", "0", package, output},
        {"--timeout", "100000", package, output},
        {"--timeout", package, output},
    };
    for (const std::vector<std::string>& arguments : usages) {
        const ProgramRun run = runThumbnailer(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments) << "\n" << run.output;
        EXPECT_NE(run.output.find("Usage: KestrinThumbnail"), std::string::npos) << run.output;
        // For a bad --timeout the message must also name that option, not just print the usage.
        if (!arguments.empty() && arguments[0] == "--timeout") {
            EXPECT_NE(run.output.find("option --timeout"), std::string::npos) << run.output;
        }
    }
    EXPECT_TRUE(outputs.entries().empty());
}

}  // namespace
