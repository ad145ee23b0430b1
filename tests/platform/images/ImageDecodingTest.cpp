// Image decoding: every PngSuite image as gdk-pixbuf decodes it, the decoder samples, huge images
// in a bounded raster at their natural size in points, rasters for drawing no larger than drawn,
// and bytes that are no image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cairo/Rendering.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/ImageDecoding.h"
#include "platform/pixbuf/PixbufLoaderDecoding.h"
#include "support/GeneratedImages.h"
#include "support/PngImages.h"
#include "support/TestRows.h"

namespace {

using platform::Image;
using platform::Pixel;
using platform::PixelSize;
using platform::Size;

// Directory of the sample files, set at build time by the macro; the PngSuite loop, the sample
// cases, the sweep over every file and the orientation JPEG all resolve their paths under it.
const std::filesystem::path testData(KESTRIN_TEST_DATA);

// Reads the whole file into a string in binary mode, so bytes such as carriage returns reach the
// decoder unchanged; the two stream iterators copy every byte up to end of file.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reinterprets the characters as std::byte without copying, so the span is valid only while the
// string it views lives; in decode(contents(...)) the temporary string lasts to the end of the
// full expression, which covers the call.
std::span<const std::byte> bytes(std::string_view data) {
    return std::as_bytes(std::span(data.data(), data.size()));
}

// Every test decodes through here; an empty optional means the decoder accepted no image from the
// bytes.
std::optional<Image> decode(std::string_view data) { return platform::decodeImage(bytes(data)); }

// A width and height with a defaulted ==, so that EXPECT_EQ and ASSERT_EQ can compare raster sizes
// directly.
struct Raster {
    int width;
    int height;
    friend bool operator==(const Raster&, const Raster&) = default;
};

// The raster the image draws with at its natural size.
platform::Bitmap bitmap(const Image& image) {
    // An empty target asks for the natural size; throwing instead of returning empty makes a
    // missing raster fail the calling test at once.
    std::optional<platform::Bitmap> raster = platform::rasterForDrawing(image.contents(), {});
    if (!raster) throw std::runtime_error("the image does not decode");
    return *raster;
}

// Decodes the full raster only to read its size, so each call pays for a complete decode.
Raster rasterSize(const Image& image) {
    const platform::Bitmap raster = bitmap(image);
    return {raster.width(), raster.height()};
}

// Flattens the raster row by row, y outer; two such vectors can match for rasters of swapped
// dimensions, which is why callers also compare sizes.
std::vector<Pixel> pixels(const platform::Bitmap& raster) {
    std::vector<Pixel> all;
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) all.push_back(raster.pixel(x, y));
    }
    return all;
}

// Both opaque, as the quadrant images and the orientation corners draw them.
constexpr Pixel black{0, 0, 0, 255};
constexpr Pixel white{255, 255, 255, 255};

TEST(ImageDecodingTest, PngSuiteDecodesAsGdkPixbufDoesAndCorruptFilesYieldNothing) {
    // Files whose size is not 32 x 32 (s01 to s40 carry theirs in the name).
    const std::map<std::string, Raster> otherSizes{{"cdfn2c08.png", {8, 32}},
                                                   {"cdhn2c08.png", {32, 8}},
                                                   {"cdsn2c08.png", {8, 8}},
                                                   {"PngSuite.png", {256, 256}}};
    // These counts catch a pngsuite directory that is missing or short of files, where the loop
    // would otherwise pass having checked nothing.
    int corrupt = 0;
    int valid = 0;
    // Not recursive: only the files directly in pngsuite take part, and any file not ending in
    // .png is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(testData / "pngsuite")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(name);
        const std::string data = contents(entry.path());
        const std::optional<Image> image = decode(data);
        // PngSuite names its deliberately corrupt files with a leading x; each of them must give
        // no image.
        if (name.starts_with('x')) {
            EXPECT_FALSE(image);
            ++corrupt;
            continue;
        }
        ++valid;
        ASSERT_TRUE(image);
        Raster expected{32, 32};
        // A name such as s09n3p02.png gives substr(1, 2) == "09", so a 9 x 9 raster is expected.
        if (name[0] == 's') expected = {std::stoi(name.substr(1, 2)), std::stoi(name.substr(1, 2))};
        // Checked after the s rule, so these exact sizes override any earlier guess.
        if (otherSizes.contains(name)) expected = otherSizes.at(name);
        EXPECT_EQ(rasterSize(*image), expected);
        // Its pixels-per-metre chunk changes the size in points, so only its raster size is
        // checked against 32 x 32.
        if (name != "cdun2c08.png") {  // the one file with a resolution in pixels per metre
            EXPECT_EQ(image->size(), (Size{double(expected.width), double(expected.height)}));
        }

        // The gdk-pixbuf loader's decode is the reference: every pixel of the raster must match it
        // exactly, not just approximately.
        const std::optional<platform::Bitmap> reference =
            platform::decodePixbufLoaderRaster(bytes(data), platform::ImageFormat::png, {});
        ASSERT_TRUE(reference);
        EXPECT_EQ(pixels(bitmap(*image)), pixels(*reference));
    }
    // PngSuite's count of corrupt and valid .png files.
    EXPECT_EQ(corrupt, 14);
    EXPECT_EQ(valid, 161);
}

struct SampleCase {
    const char* name;
    std::string file;
    // An empty raster means the file must give no image at all.
    std::optional<Raster> raster;  // nothing: no image
    // Zero means the size in points equals the raster's pixel size, one point per pixel.
    Size points{};                 // when not the raster's size
};

std::vector<SampleCase> sampleCases() {
    return {
        {"JpegOnePixel", "jpeg-decoder/reftest/mozilla/jpg-size-1x1.jpg", Raster{1, 1}},
        {"JpegCmyk", "jpeg-decoder/reftest/mozilla/jpg-cmyk-1.jpg", Raster{32, 32}},
        {"JpegProgressive", "jpeg-decoder/reftest/mozilla/jpg-progressive.jpg", Raster{32, 32}},
        {"JpegNonInterleaved",
         "jpeg-decoder/reftest/non-interleaved-mcu.jpg",
         Raster{64, 16},
         {15.36, 3.84}},  // 300 dpi
        {"GifInterlaced", "image-gif/samples/interlaced.gif", Raster{540, 330}},
        {"GifAnimated", "image-gif/samples/anim-gr.gif", Raster{100, 50}},
        {"WebpColorIndex", "image-webp/regression/color_index.webp", Raster{30, 30}},
        {"WebpDark", "image-webp/regression/dark.webp", Raster{1, 1}},
        {"WebpOneBitPalette", "image-webp/regression/lossless_indexed_1bit_palette.webp",
         Raster{230, 128}},
        {"WebpTwoBitPalette", "image-webp/regression/lossless_indexed_2bit_palette.webp",
         Raster{230, 128}},
        {"WebpTiny", "image-webp/regression/tiny.webp", Raster{10, 7}},
        {"WebpAnimatedLossy", "image-webp/animated/random_lossy.webp", Raster{99, 87}},
        {"JpegEmpty", "jpeg-decoder/crashtest/empty.jpg", std::nullopt},
        {"JpegNullHeight", "jpeg-decoder/crashtest/null_height.jpg", std::nullopt},
        {"JpegMaxSize", "jpeg-decoder/crashtest/max_size.jpg", std::nullopt},  // 65535 x 65535
        {"GifInfiniteEmptyLoop", "image-gif/stall/issue-101-infinite-empty-loop.gif",
         std::nullopt},  // 6727 x 65351
    };
}

std::ostream& operator<<(std::ostream& out, const SampleCase& c) { return out << c.name; }

class SampleTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleTest, SamplesDecodeAtTheirSizeOrYieldNothing) {
    const SampleCase& c = GetParam();
    // A file that cannot be read yields empty bytes and so no image, which fails the has_value
    // check unless the case expects nothing.
    const std::optional<Image> image = decode(contents(testData / "images" / c.file));
    ASSERT_EQ(image.has_value(), c.raster.has_value());
    if (!image) return;
    EXPECT_EQ(rasterSize(*image), *c.raster);
    // For the 300 dpi case 64 pixels give 64 * 72 / 300 = 15.36 points and 16 give 3.84, hence the
    // tolerance rather than exact equality.
    const Size points =
        c.points != Size{} ? c.points : Size{double(c.raster->width), double(c.raster->height)};
    EXPECT_NEAR(image->size().width, points.width, 1e-9);
    EXPECT_NEAR(image->size().height, points.height, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(ImageDecodingTest, SampleTest, testing::ValuesIn(sampleCases()),
                         testing_support::rowName<SampleCase>);

// Damaged input may decode or not; what is checked is that anything that does decode stays within
// 1 to 4096 pixels a side.
TEST(ImageDecodingTest, EveryFileAndDamagedCopiesDecodeOrYieldNothing) {
    for (const auto& set : {"images", "pngsuite"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(testData / set)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::string data = contents(entry.path());
            std::string flipped = data;
            // An empty file has no middle byte to change; for others the byte at size / 2 is XORed
            // with 0x5a.
            if (!flipped.empty()) flipped[flipped.size() / 2] ^= 0x5a;
            // The whole file, its first half (cut mid-stream) and the copy with one changed byte;
            // each view refers to data or flipped, which outlive the loop.
            for (const std::string_view variant :
                 {std::string_view(data), std::string_view(data).substr(0, data.size() / 2),
                  std::string_view(flipped)}) {
                const std::optional<Image> image = decode(variant);
                if (!image) continue;
                const Raster size = rasterSize(*image);
                EXPECT_TRUE(size.width >= 1 && size.width <= 4096);
                EXPECT_TRUE(size.height >= 1 && size.height <= 4096);
            }
        }
    }
}

// The raster for drawing over `target` device pixels.
platform::Bitmap bitmap(const Image& image, PixelSize target) {
    // Unlike the one-argument overload, this asks for a raster to draw over the given device
    // pixels.
    std::optional<platform::Bitmap> raster = platform::rasterForDrawing(image.contents(), target);
    if (!raster) throw std::runtime_error("the image does not decode");
    return *raster;
}

struct HugePngDrawing {
    // Empty means the natural size, which still comes back bounded to 4096 a side.
    std::optional<PixelSize> target;  // nothing: the natural size
    Raster raster;
};

struct HugePngCase {
    const char* name;
    testing_support::QuadrantPng png;
    std::vector<HugePngDrawing> drawings;
};

// For 9001 x 4999 the long side becomes 4096 and the other 4999 * 4096 / 9001 = 2274.9, expected
// as 2275; 4097 x 3 keeps its 3 rows, since 3 * 4096 / 4097 rounds back to 3.
std::vector<HugePngCase> hugePngCases() {
    return {
        {"Square",
         {.width = 20000, .height = 20000},
         {{std::nullopt, {4096, 4096}}, {{{256, 256}}, {256, 256}}}},
        {"WideInterlaced",
         {.width = 9001, .height = 4999, .interlaced = true},
         {{std::nullopt, {4096, 2275}}, {{{256, 142}}, {256, 142}}}},
        {"OneOverTheSide", {.width = 4097, .height = 3}, {{std::nullopt, {4096, 3}}}},
    };
}

std::ostream& operator<<(std::ostream& out, const HugePngCase& c) { return out << c.name; }

class HugePng : public testing::TestWithParam<HugePngCase> {};

TEST_P(HugePng, DrawsFromABoundedRasterAtItsSizeInPoints) {
    const HugePngCase& c = GetParam();
    const std::optional<Image> image = decode(testing_support::quadrantPng(c.png));
    ASSERT_TRUE(image);
    // The size in points stays the PNG's full pixel size even though the raster behind it is
    // reduced.
    EXPECT_EQ(image->size(), (Size{double(c.png.width), double(c.png.height)}));
    for (const HugePngDrawing& drawing : c.drawings) {
        const platform::Bitmap raster =
            drawing.target ? bitmap(*image, *drawing.target) : bitmap(*image);
        ASSERT_EQ((Raster{raster.width(), raster.height()}), drawing.raster);
        // Quarter points sit well inside each quadrant (1024 and 3071 for 4096), so rounding along
        // the centre lines cannot move a sample into the wrong colour.
        const int left = raster.width() / 4;
        const int right = raster.width() - 1 - left;
        const int top = raster.height() / 4;
        const int bottom = raster.height() - 1 - top;
        EXPECT_EQ(raster.pixel(left, top), black);
        EXPECT_EQ(raster.pixel(right, top), white);
        EXPECT_EQ(raster.pixel(left, bottom), white);
        EXPECT_EQ(raster.pixel(right, bottom), black);
        // Counts pixels that are not opaque; rows or columns the reduction never wrote, for
        // example after an interlaced pass, would show up here as transparent.
        int unset = 0;
        for (int y = 0; y < raster.height(); ++y) {
            for (int x = 0; x < raster.width(); ++x) unset += raster.pixel(x, y).alpha != 255;
        }
        EXPECT_EQ(unset, 0) << "raster pixels left transparent";
    }
}

INSTANTIATE_TEST_SUITE_P(ImageDecodingTest, HugePng, testing::ValuesIn(hugePngCases()),
                         testing_support::rowName<HugePngCase>);

// A label for SCOPED_TRACE, so a failure names the PNG that caused it.
std::string described(const testing_support::QuadrantPng& png) {
    return std::to_string(png.width) + " x " + std::to_string(png.height) + " colour type " +
           std::to_string(png.colourType) + ", " + std::to_string(png.bitDepth) + " bits";
}

// Valid PNGs of over 1 GiB of pixel data, each a few megabytes on disk.
const std::vector<testing_support::QuadrantPng> pngsOverAGibibyte{
    {.width = 20000, .height = 20000, .colourType = 2},
    {.width = 20000, .height = 20000, .colourType = 6},
    {.width = 20000, .height = 20000, .bitDepth = 16},
};

TEST(ImageDecodingTest, PngsOfUpTo2GiBOfPixelDataGiveAnImage) {
    std::vector<testing_support::QuadrantPng> pngs = pngsOverAGibibyte;
    // 32768 x 32768 pixels at 16 bits is 2^30 pixels of two bytes, exactly the largest amount of
    // pixel data that is still accepted.
    pngs.push_back({.width = 32768, .height = 32768, .bitDepth = 16});  // 2^31 bytes
    for (const testing_support::QuadrantPng& png : pngs) {
        SCOPED_TRACE(described(png));
        const std::optional<Image> image = decode(testing_support::quadrantPng(png));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (Size{double(png.width), double(png.height)}));
    }
    // More data, or more pixels, than that: no image.
    for (const testing_support::QuadrantPng& png : std::vector<testing_support::QuadrantPng>{
             {.width = 20000, .height = 20000, .colourType = 2, .bitDepth = 16},
             {.width = 32769, .height = 32768, .bitDepth = 8},
         }) {
        SCOPED_TRACE(testing::Message() << png.width << " x " << png.height);
        EXPECT_FALSE(decode(testing_support::quadrantPng(png)));
    }
}

// Seconds each: left out of the sanitizer runs.
TEST(ImageDecodingTest, PngsOfUpTo2GiBOfPixelDataDrawReduced) {
    // The same three PNGs as the first loop of the previous test, now drawn into 64 x 64.
    for (const testing_support::QuadrantPng& png : pngsOverAGibibyte) {
        SCOPED_TRACE(described(png));
        const std::optional<Image> image = decode(testing_support::quadrantPng(png));
        ASSERT_TRUE(image);
        const platform::Bitmap raster = bitmap(*image, {64, 64});
        ASSERT_EQ((Raster{raster.width(), raster.height()}), (Raster{64, 64}));
        // With an alpha channel (colour type 6) the dark quadrants are expected fully transparent,
        // all four components zero, not opaque black.
        const Pixel dark = png.colourType == 6 ? Pixel{0, 0, 0, 0} : black;
        // 16 and 48 are the centres of the four 32 x 32 quadrants of the reduced raster.
        EXPECT_EQ(raster.pixel(16, 16), dark);
        EXPECT_EQ(raster.pixel(48, 16), white);
        EXPECT_EQ(raster.pixel(16, 48), white);
        EXPECT_EQ(raster.pixel(48, 48), dark);
    }
}

struct DrawnSizeCase {
    const char* name;
    // A function, so the JPEG or PNG is encoded when the test runs rather than when the case list
    // is built.
    std::string (*file)();
    PixelSize target;
    Raster raster;
};

std::string jpeg600By900() { return testing_support::greyJpeg(600, 900); }
std::string png600By900() { return testing_support::quadrantPng({.width = 600, .height = 900}); }

std::ostream& operator<<(std::ostream& out, const DrawnSizeCase& c) { return out << c.name; }

class DrawnSize : public testing::TestWithParam<DrawnSizeCase> {};

// Each side is bounded on its own: 1200 x 10 over a 600 x 900 image gives 600 x 10, and a 0 x 0
// target still gives one pixel.
TEST_P(DrawnSize, DecodesNoLargerThanDrawnNorThanTheImage) {
    const std::optional<Image> image = decode(GetParam().file());
    ASSERT_TRUE(image);
    const platform::Bitmap raster = bitmap(*image, GetParam().target);
    EXPECT_EQ((Raster{raster.width(), raster.height()}), GetParam().raster);
}

INSTANTIATE_TEST_SUITE_P(
    ImageDecodingTest, DrawnSize,
    testing::Values(DrawnSizeCase{"JpegAsAThumbnail", jpeg600By900, {169, 254}, {169, 254}},
                    DrawnSizeCase{"JpegLargerThanItself", jpeg600By900, {1200, 1800}, {600, 900}},
                    DrawnSizeCase{"JpegStretched", jpeg600By900, {1200, 10}, {600, 10}},
                    DrawnSizeCase{"PngAsAThumbnail", png600By900, {169, 254}, {169, 254}},
                    DrawnSizeCase{"PngBelowAPixel", png600By900, {0, 0}, {1, 1}}),
    testing_support::rowName<DrawnSizeCase>);

// What libjpeg decodes at before the rest of the reduction: the least of its scales that covers
// the raster, within 4096 pixels a side where a scale can be; nothing where even an eighth holds
// more than 4096 x 4096 pixels.
struct JpegScaleCase {
    const char* name;
    PixelSize image;
    PixelSize target;
    std::optional<PixelSize> decoded;
};

std::ostream& operator<<(std::ostream& out, const JpegScaleCase& c) { return out << c.name; }

class JpegScale : public testing::TestWithParam<JpegScaleCase> {};

TEST_P(JpegScale, IsTheLeastThatCoversTheRaster) {
    const JpegScaleCase& c = GetParam();
    // Only the size libjpeg decodes at is compared; an empty result means no scale fits.
    const std::optional<platform::JpegScale> scale = platform::jpegScale(c.image, c.target);
    EXPECT_EQ(scale ? std::optional(scale->size) : std::nullopt, c.decoded);
}

// 600 x 900 into 169 x 254: a quarter, 150 x 225, is narrower than 169, so a half; for 1 x 1, 900
// / 8 = 112.5 is expected as 113; 20000 square takes an eighth, since a quarter is 5000 a side;
// 40000 x 2000 still gets 5000 x 250, as that eighth holds 1.25 million pixels; 36000 / 8 = 4500 a
// side is over 4096 x 4096, hence nothing.
INSTANTIATE_TEST_SUITE_P(
    ImageDecodingTest, JpegScale,
    testing::Values(
        JpegScaleCase{"Half", {600, 900}, {169, 254}, PixelSize{300, 450}},
        JpegScaleCase{"Whole", {600, 900}, {377, 565}, PixelSize{600, 900}},
        JpegScaleCase{"EighthForOnePixel", {600, 900}, {1, 1}, PixelSize{75, 113}},
        JpegScaleCase{"HalfWithin4096", {6000, 4000}, {4096, 2731}, PixelSize{3000, 2000}},
        JpegScaleCase{"EighthWithin4096", {20000, 20000}, {4096, 4096}, PixelSize{2500, 2500}},
        JpegScaleCase{"EighthOver4096", {40000, 2000}, {4096, 205}, PixelSize{5000, 250}},
        JpegScaleCase{"NoneSmallEnough", {36000, 36000}, {1, 1}, std::nullopt}),
    testing_support::rowName<JpegScaleCase>);

struct StripeCase {
    const char* name;
    platform::Color stripe;
    platform::Color between;
    // Expected for every pixel of the 4 x 4 reduction, with the colour channels at full strength
    // and the alpha separate.
    Pixel mixed;
};

std::vector<StripeCase> stripeCases() {
    return {
        {"BlackOnWhite",
         platform::Color::calibratedRgbColor(0, 0, 0, 1),
         platform::Color::whiteColor(),
         {128, 128, 128, 255}},
        {"RedOnClear",
         platform::Color::calibratedRgbColor(1, 0, 0, 1),
         platform::Color::calibratedRgbColor(0, 0, 0, 0),
         {255, 0, 0, 128}},
    };
}

std::ostream& operator<<(std::ostream& out, const StripeCase& c) { return out << c.name; }

class StripeTest : public testing::TestWithParam<StripeCase> {};

TEST_P(StripeTest, ReducedRastersAverageThePixelsTheyCover) {
    // Stripes a pixel wide, reduced four times: a sampled raster shows one of the colours; an
    // averaged one their mix, premultiplied.
    const StripeCase& c = GetParam();
    // Copy compositing replaces each column, so the clear stripes really are transparent instead
    // of leaving whatever was drawn beneath.
    const std::string png = testing_support::pngOf({16, 16}, [&] {
        for (int x = 0; x < 16; ++x) {
            (x % 2 == 0 ? c.stripe : c.between).setFill();
            platform::fillRect({double(x), 0, 1, 16}, platform::CompositingOperation::copy);
        }
    });
    const std::optional<Image> image = decode(png);
    ASSERT_TRUE(image);
    const platform::Bitmap natural = bitmap(*image);
    // Neighbouring pixels differ at the natural size, so the stripes survived the PNG round trip
    // before the reduction is judged.
    EXPECT_NE(natural.pixel(0, 0), natural.pixel(1, 0));
    // 16 to 4 makes each output pixel cover four columns, two of each colour: black and white
    // average to 127.5, expected as 128; red over clear averages premultiplied, so clear adds no
    // red and the result is full red at half alpha.
    const platform::Bitmap reduced = bitmap(*image, {4, 4});
    for (const Pixel pixel : pixels(reduced)) EXPECT_EQ(pixel, c.mixed);
}

INSTANTIATE_TEST_SUITE_P(ImageDecodingTest, StripeTest, testing::ValuesIn(stripeCases()),
                         testing_support::rowName<StripeCase>);

struct HugeJpegCase {
    const char* name;
    // Sixteen bits, as a JPEG frame header holds its dimensions.
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t dotsPerInch;
    std::optional<Raster> raster;
    Size points;
};

std::ostream& operator<<(std::ostream& out, const HugeJpegCase& c) { return out << c.name; }

class HugeJpeg : public testing::TestWithParam<HugeJpegCase> {};

TEST_P(HugeJpeg, DecodesAtAReducedSizeOrYieldsNothing) {
    const HugeJpegCase& c = GetParam();
    const std::optional<Image> image =
        decode(testing_support::greyJpeg(c.width, c.height, c.dotsPerInch));
    ASSERT_EQ(image.has_value(), c.raster.has_value());
    if (!image) return;
    EXPECT_EQ(rasterSize(*image), *c.raster);
    EXPECT_EQ(image->size(), c.points);
    // The sample is taken from the natural-size raster, whose centre is expected to be the mid
    // grey the generated JPEG is filled with.
    EXPECT_EQ(bitmap(*image).pixel(c.raster->width / 2, c.raster->height / 2),
              (Pixel{128, 128, 128, 255}));
}

// 20000 at 144 dpi: an eighth gives 2500 pixels and 20000 * 72 / 144 = 10000 points; 6000 x 4000
// halves to 3000 x 2000; 4096 x 100 already fits; 36000 / 8 = 4500 a side is still too large.
INSTANTIATE_TEST_SUITE_P(
    ImageDecodingTest, HugeJpeg,
    testing::Values(HugeJpegCase{"AnEighth", 20000, 20000, 144, Raster{2500, 2500}, {10000, 10000}},
                    HugeJpegCase{"AHalf", 6000, 4000, 0, Raster{3000, 2000}, {6000, 4000}},
                    HugeJpegCase{"Whole", 4096, 100, 0, Raster{4096, 100}, {4096, 100}},
                    // An eighth still holds more than 4096 x 4096 pixels.
                    HugeJpegCase{"TooLargeEvenAnEighth", 36000, 36000, 0, std::nullopt, {}}),
    testing_support::rowName<HugeJpegCase>);

// Each scan of a progressive file goes over every block: at most 64. A file decoded scan by scan
// has no such limit, whatever bytes follow its end (here "\xff\xda", as if scans).
std::string sosMarkers() {
    std::string markers;
    // One hundred marker pairs, well beyond the 64-scan limit, so the trailing bytes would fail
    // the file if they were counted as scans.
    for (int index = 0; index < 100; ++index) markers += "\xff\xda";
    return markers;
}

struct ScansCase {
    const char* name;
    std::string jpeg;
    bool decodes;
};

std::vector<ScansCase> scansCases() {
    return {
        {"Progressive64Scans", testing_support::progressiveGreyJpeg(64, 64, 63), true},
        {"Progressive65Scans", testing_support::progressiveGreyJpeg(64, 64, 64), false},
        {"OneScanThenMarkers", testing_support::greyJpeg(64, 64) + sosMarkers(), true},
        {"OneScanWithExifThenMarkers",
         testing_support::withOrientation(testing_support::greyJpeg(64, 64), 1) + sosMarkers(),
         true},
    };
}

std::ostream& operator<<(std::ostream& out, const ScansCase& c) { return out << c.name; }

class JpegScans : public testing::TestWithParam<ScansCase> {};

TEST_P(JpegScans, AtMost64WhenDecodedFromEveryBlock) {
    const std::optional<Image> image = decode(GetParam().jpeg);
    ASSERT_EQ(image.has_value(), GetParam().decodes);
    if (!image) return;
    EXPECT_EQ(rasterSize(*image), (Raster{64, 64}));
    EXPECT_EQ(bitmap(*image).pixel(32, 32), (Pixel{128, 128, 128, 255}));
}

INSTANTIATE_TEST_SUITE_P(ImageDecodingTest, JpegScans, testing::ValuesIn(scansCases()),
                         testing_support::rowName<ScansCase>);

// Where the black quarter of the 64 x 32 images ends up.
enum Corner { topLeft, topRight, bottomLeft, bottomRight };

// One orientation tag applied either to a TIFF or to the JPEG corner image.
struct OrientationCase {
    std::string name;
    bool tiff;  // else a JPEG
    std::uint16_t orientation;
    Corner black;
    Raster upright;
};

// Tags 5 to 8 transpose the image, so the 64 x 32 image stands upright as 32 x 64; 0 and 9 lie
// outside the EXIF range 1 to 8 and are expected to leave the image as tag 1 does.
std::vector<OrientationCase> orientationCases() {
    const struct {
        std::uint16_t orientation;
        Corner black;
        Raster upright;
    } tags[] = {
        {1, topLeft, {64, 32}},     {2, topRight, {64, 32}},   {3, bottomRight, {64, 32}},
        {4, bottomLeft, {64, 32}},  {5, topLeft, {32, 64}},    {6, topRight, {32, 64}},
        {7, bottomRight, {32, 64}}, {8, bottomLeft, {32, 64}}, {0, topLeft, {64, 32}},
        {9, topLeft, {64, 32}},
    };
    std::vector<OrientationCase> cases;
    for (const auto& tag : tags) {
        for (const bool tiff : {false, true}) {
            // Each tag gives two cases, for example Jpeg6 and Tiff6, twenty in all.
            cases.push_back({(tiff ? "Tiff" : "Jpeg") + std::to_string(tag.orientation), tiff,
                             tag.orientation, tag.black, tag.upright});
        }
    }
    return cases;
}

std::ostream& operator<<(std::ostream& out, const OrientationCase& c) { return out << c.name; }

class Orientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, TagsTurnTheImageUpright) {
    const OrientationCase& c = GetParam();
    const std::string file =
        c.tiff ? testing_support::cornerTiff(c.orientation)
               : testing_support::withOrientation(
                     contents(testData / "images" / "orientation" / "corner.jpg"), c.orientation);
    const std::optional<Image> image = decode(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{double(c.upright.width), double(c.upright.height)}));
    // At the natural size, and reduced as a thumbnail is drawn (a TIFF keeps its raster, of the
    // natural size).
    for (const int scale : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // At scale 4 the target is 16 x 8 or 8 x 16; per the comment above, a TIFF may still
        // return its natural raster.
        const platform::Bitmap raster =
            bitmap(*image, {c.upright.width / scale, c.upright.height / scale});
        // Cross-multiplied so the aspect check holds for both the reduced raster and a TIFF's
        // natural one, with no division to round.
        ASSERT_EQ(raster.width() * c.upright.height, raster.height() * c.upright.width);
        const int left = raster.width() / 4, right = raster.width() - 1 - left;
        const int top = raster.height() / 4, bottom = raster.height() - 1 - top;
        // Each colour channel may differ by up to 8, allowing for JPEG's lossy coding; alpha is
        // not compared.
        const auto near = [](Pixel pixel, Pixel expected) {
            return std::abs(pixel.red - expected.red) <= 8 &&
                   std::abs(pixel.green - expected.green) <= 8 &&
                   std::abs(pixel.blue - expected.blue) <= 8;
        };
        EXPECT_TRUE(near(raster.pixel(left, top), c.black == topLeft ? black : white));
        EXPECT_TRUE(near(raster.pixel(right, top), c.black == topRight ? black : white));
        EXPECT_TRUE(near(raster.pixel(left, bottom), c.black == bottomLeft ? black : white));
        EXPECT_TRUE(near(raster.pixel(right, bottom), c.black == bottomRight ? black : white));
    }
}

INSTANTIATE_TEST_SUITE_P(ImageDecodingTest, Orientation, testing::ValuesIn(orientationCases()),
                         testing_support::rowName<OrientationCase>);

// A phone photograph of 200 x 100 pixels held upright, decoded reduced too.
TEST(ImageDecodingTest, APhotographHeldUprightDecodesUprightAndReduced) {
    const std::optional<Image> photo =
        decode(testing_support::withOrientation(testing_support::greyJpeg(200, 100), 6));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), (Size{100, 200}));
    EXPECT_EQ(rasterSize(*photo), (Raster{100, 200}));
    // A 25 x 50 target, a quarter of the upright size, must keep the upright orientation in the
    // reduced raster.
    const platform::Bitmap thumbnail = bitmap(*photo, {25, 50});
    EXPECT_EQ((Raster{thumbnail.width(), thumbnail.height()}), (Raster{25, 50}));
}

// A lossless WebP of one colour: each prefix code has a single symbol, so no pixel costs a bit.
std::string losslessWebp(std::uint32_t width, std::uint32_t height) {
    // The VP8L header packs width - 1 into the low 14 bits and height - 1 into the next 14; for
    // 8192 x 16 that is 8191 | 15 << 14, and sides up to 16384 leave every higher bit zero.
    const std::uint32_t size = (width - 1) | (height - 1) << 14;
    // The length is given explicitly, so the embedded zero bytes stay part of the header.
    std::string file("RIFF\x16\0\0\0WEBPVP8L\x09\0\0\0\x2f", 21);
    // Appends the packed size in little-endian order, lowest byte first.
    for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>(size >> shift);
    // Explicit length again, so the final zero byte is kept.
    return file + std::string("\x88\x88\xfe\x07\0", 5);
}

struct LosslessWebpCase {
    const char* name;
    Raster declared;
    std::optional<Raster> raster;
};

std::ostream& operator<<(std::ostream& out, const LosslessWebpCase& c) { return out << c.name; }

class LosslessWebp : public testing::TestWithParam<LosslessWebpCase> {};

TEST_P(LosslessWebp, DecodesReducedWithinThePixelBudgetOnly) {
    // libwebp holds a lossless image at full size, whatever size it is asked to decode at.
    const LosslessWebpCase& c = GetParam();
    const std::optional<Image> image = decode(losslessWebp(c.declared.width, c.declared.height));
    // 8192 x 16 is halved to 4096 x 8; 8192 x 4096 is refused although its half, 4096 x 2048,
    // would fit 4096 a side, because libwebp holds the full-size image.
    ASSERT_EQ(image.has_value(), c.raster.has_value());
    if (image) {
        EXPECT_EQ(rasterSize(*image), *c.raster);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ImageDecodingTest, LosslessWebp,
    testing::Values(LosslessWebpCase{"WithinTheBudget", {8192, 16}, Raster{4096, 8}},
                    LosslessWebpCase{"OverTheBudget", {8192, 4096}, std::nullopt},
                    LosslessWebpCase{"FarOverTheBudget", {16384, 16384}, std::nullopt}),
    testing_support::rowName<LosslessWebpCase>);

struct ResolutionCase {
    const char* name;
    std::uint32_t pixelsPerMetre;
    double points;
};

std::ostream& operator<<(std::ostream& out, const ResolutionCase& c) { return out << c.name; }

class ResolutionTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionTest, PngResolutionScalesTheSizeInPoints) {
    const ResolutionCase& c = GetParam();
    const std::optional<Image> image = decode(testing_support::quadrantPng(
        {.width = 32, .height = 32, .pixelsPerMetre = c.pixelsPerMetre}));
    ASSERT_TRUE(image);
    EXPECT_EQ(rasterSize(*image), (Raster{32, 32}));
    EXPECT_DOUBLE_EQ(image->size().width, c.points);
    EXPECT_DOUBLE_EQ(image->size().height, c.points);
}

// 2835 pixels per metre is 72.009 dpi yet must give exactly 32 points, and 5669 gives 16, so a
// resolution just short of or past a whole dpi counts as it; 11811 gives 32 * 72 / 300 = 7.68 and
// 1000 gives 32 * 72 / 25.4.
INSTANTIATE_TEST_SUITE_P(
    ImageDecodingTest, ResolutionTest,
    testing::Values(ResolutionCase{"NoResolution", 0, 32},  // a point per pixel
                    ResolutionCase{"Dpi72", 2835, 32}, ResolutionCase{"Dpi144", 5669, 16},
                    ResolutionCase{"Dpi300", 11811, 32 * 72 / 300.0},
                    // 25.4 dpi, no whole number
                    ResolutionCase{"Dpi25Point4", 1000, 32 * 72 / (1000 * 0.0254)}),
    testing_support::rowName<ResolutionCase>);

struct OtherKindCase {
    const char* name;
    std::string data;
};

std::vector<OtherKindCase> otherKindCases() {
    const std::string png = testing_support::quadrantPng({.width = 8, .height = 8});
    // The low 32 bits of value, most significant byte first, as ICNS lengths are stored.
    const auto bigEndian = [](std::size_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    // The file length counts its own 8-byte header, the 8-byte entry header and the PNG; the entry
    // length counts its header and the PNG.
    const std::string icns = "icns" + bigEndian(16 + png.size()) + "ic08" +
                             bigEndian(8 + png.size()) + png;  // a 256 x 256 icon slot
    return {
        {"Empty", ""},
        {"Text", "not an image at all"},
        {"Svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)"},
        {"Pnm", std::string("P6\n1 1\n255\n\0\0\0", 14)},
        // ICNS decodes the image inside at whatever size it declares.
        {"Icns", icns},
        {"PngTruncatedInTheImageData", png.substr(0, png.size() - 20)},
    };
}

std::ostream& operator<<(std::ostream& out, const OtherKindCase& c) { return out << c.name; }

class OtherKindTest : public testing::TestWithParam<OtherKindCase> {};

// None of these may give an image, whether empty, text or a format the decoders do not accept.
TEST_P(OtherKindTest, BytesOfOtherKindsYieldNothing) { EXPECT_FALSE(decode(GetParam().data)); }

INSTANTIATE_TEST_SUITE_P(ImageDecodingTest, OtherKindTest, testing::ValuesIn(otherKindCases()),
                         testing_support::rowName<OtherKindCase>);

}  // namespace
