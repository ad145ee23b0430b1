// The common JPEG, decoded straight with libjpeg, comes out as gdk-pixbuf's loader gives it: the
// same pixels at every size drawn and the same natural size. What it cannot be as sure of is left
// to the loader, which then decodes it for every drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/images/ImageDecoders.h"
#include "platform/images/ImageDecoding.h"
#include "platform/pixbuf/PixbufLoaderDecoding.h"
#include "support/GeneratedImages.h"
#include "support/TestRows.h"

namespace {

using platform::PixelSize;

const std::filesystem::path testData(KESTRIN_TEST_DATA);

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const std::byte> bytes(const std::string& data) {
    return std::as_bytes(std::span(data.data(), data.size()));
}

platform::ByteBuffer bufferOf(const std::string& data) {
    platform::ByteBuffer buffer(data.size());
    std::copy(data.begin(), data.end(), reinterpret_cast<char*>(buffer.data()));
    buffer.setSize(data.size());
    return buffer;
}

void expectSamePixels(const platform::Bitmap& direct, const platform::Bitmap& loader) {
    ASSERT_EQ(direct.width(), loader.width());
    ASSERT_EQ(direct.height(), loader.height());
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            ASSERT_EQ(direct.pixel(x, y), loader.pixel(x, y)) << "at " << x << ", " << y;
        }
    }
}

// Exif data as a camera writes it: "Exif", padding, a TIFF header and its first directory.
struct ExifEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};

constexpr std::uint16_t orientationTag = 0x112;
constexpr std::uint16_t softwareTag = 0x131;
constexpr std::uint16_t asciiType = 2;
constexpr std::uint16_t shortType = 3;
constexpr std::uint16_t signedLongType = 9;

struct Exif {
    std::vector<ExifEntry> entries;
    bool bigEndian = false;
    std::size_t padding = 2;                         // between "Exif" and the TIFF header
    std::optional<std::uint32_t> directoryOffset{};  // from the header; else right after it
    std::optional<std::uint16_t> tagCount{};         // else as many as there are entries
};

void append(std::string& out, std::uint32_t value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * (bigEndian ? bytes - 1 - i : i)) & 0xff));
    }
}

std::string exifData(const Exif& exif) {
    const bool big = exif.bigEndian;
    std::string data("Exif");
    data.append(exif.padding, '\0');
    data.append(big ? std::string_view("MM\0\x2a", 4) : std::string_view("II\x2a\0", 4));
    append(data, exif.directoryOffset.value_or(8), 4, big);
    append(data, exif.tagCount.value_or(static_cast<std::uint16_t>(exif.entries.size())), 2, big);
    for (const ExifEntry& entry : exif.entries) {
        append(data, entry.tag, 2, big);
        append(data, entry.type, 2, big);
        append(data, entry.count, 4, big);
        // A SHORT stands in the first two bytes of the value field.
        append(data, entry.value, entry.type == shortType ? 2 : 4, big);
        if (entry.type == shortType) data.append(2, '\0');
    }
    append(data, 0, 4, big);  // no next directory
    return data;
}

ExifEntry orientation(std::uint32_t value) { return {orientationTag, shortType, 1, value}; }

struct Sample {
    std::string name;
    std::string jpeg;
    bool direct;  // decoded straight, or left to the loader
};

std::vector<Sample> samples() {
    const std::filesystem::path corpus = testData / "images" / "jpeg-decoder" / "reftest";
    const std::string grey = testing_support::greyJpeg(600, 900, 300);
    return {
        {"grey, 300 dpi", grey, true},
        {"grey, its eighth kept", testing_support::greyJpeg(1200, 1800), true},
        {"grey, Mozilla", contents(corpus / "mozilla" / "jpg-gray.jpg"), true},
        {"colour with a colour profile", contents(corpus / "mozilla" / "jpg-srgb-icc.jpg"), true},
        {"restart markers", contents(corpus / "restarts.jpg"), true},
        {"one pixel", contents(corpus / "mozilla" / "jpg-size-1x1.jpg"), true},
        {"progressive", contents(corpus / "mozilla" / "jpg-progressive.jpg"), false},
        {"CMYK", contents(corpus / "mozilla" / "jpg-cmyk-1.jpg"), false},
        {"scan by component", contents(corpus / "non-interleaved-mcu.jpg"), false},
        {"Exif orientation", testing_support::withOrientation(grey, 6), false},
        {"Exif orientation 1", testing_support::withOrientation(grey, 1), true},
        {"cut short", grey.substr(0, grey.size() / 2), false},
    };
}

// Exif data read as gdk-pixbuf's loader reads it: what it plainly leaves upright decodes straight,
// the rest, turned or unsure, is left to the loader.
std::vector<Sample> exifSamples() {
    using testing_support::withApp1;
    const std::string colour =
        contents(testData / "images" / "jpeg-decoder" / "reftest" / "restarts.jpg");
    const auto with = [&](const Exif& exif) { return withApp1(colour, exifData(exif)); };
    const std::string one = exifData({.entries = {orientation(1)}});
    const std::string six = exifData({.entries = {orientation(6)}});
    const std::string twoTags =
        exifData({.entries = {orientation(1), {softwareTag, asciiType, 4, 0x74736574}}});
    return {
        {"Exif, orientation 1, little-endian", with({.entries = {orientation(1)}}), true},
        {"Exif, orientation 1, big-endian", with({.entries = {orientation(1)}, .bigEndian = true}),
         true},
        {"Exif, orientation 1 as a signed long",
         with({.entries = {{orientationTag, signedLongType, 1, 1}}}), true},
        {"Exif without an orientation tag",
         with({.entries = {{softwareTag, asciiType, 4, 0x74736574}}}), true},
        {"Exif, its TIFF header further on", with({.entries = {orientation(1)}, .padding = 6}),
         true},
        {"Exif, two segments of orientation 1", withApp1(withApp1(colour, one), one), true},
        {"APP1 of other data",
         withApp1(colour, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 34)), true},
        {"Exif, orientation 6", with({.entries = {orientation(6)}}), false},
        {"Exif, orientation 8, big-endian", with({.entries = {orientation(8)}, .bigEndian = true}),
         false},
        {"Exif, orientation 1 then 6", withApp1(withApp1(colour, six), one), false},
        {"Exif, orientation tags 1 and 6", with({.entries = {orientation(1), orientation(6)}}),
         false},
        {"Exif, orientation out of range", with({.entries = {orientation(9)}}), false},
        {"Exif, orientation of two values", with({.entries = {{orientationTag, shortType, 2, 1}}}),
         false},
        {"Exif shorter than the loader reads", with({}), false},
        {"Exif without a TIFF header in reach", with({.entries = {orientation(1)}, .padding = 14}),
         false},
        {"Exif, directory past the end",
         with({.entries = {orientation(1)}, .directoryOffset = 4096}), false},
        {"Exif, directory offset wrapping around",
         with({.entries = {orientation(1)}, .directoryOffset = 0xfffffffc}), false},
        {"Exif, more tags than it holds", with({.entries = {orientation(1)}, .tagCount = 3}),
         false},
        {"Exif, cut in its directory", withApp1(colour, twoTags.substr(0, twoTags.size() - 10)),
         false},
    };
}

std::vector<Sample> allSamples() {
    std::vector<Sample> all = samples();
    for (Sample& sample : exifSamples()) all.push_back(std::move(sample));
    return all;
}

TEST(JpegDecodingTest, DirectDecodingGivesWhatTheLoaderGives) {
    const std::vector<std::optional<PixelSize>> targets{std::nullopt, PixelSize{1, 1},
                                                        PixelSize{64, 64}, PixelSize{169, 254},
                                                        PixelSize{5000, 5000}};
    for (const Sample& sample : allSamples()) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.jpeg.empty());
        for (const std::optional<PixelSize>& target : targets) {
            const std::optional<platform::DirectJpeg> direct =
                platform::decodeJpegDirectly(bytes(sample.jpeg), target);
            ASSERT_EQ(direct.has_value(), sample.direct);
            if (!direct) continue;
            const std::optional<platform::Bitmap> loader = platform::decodePixbufLoaderRaster(
                bytes(sample.jpeg), platform::ImageFormat::jpeg, target);
            ASSERT_TRUE(loader);
            expectSamePixels(direct->raster, *loader);
        }
        if (!sample.direct) continue;
        const std::optional<platform::Image> loaded =
            platform::decodeWithPixbufLoader(bufferOf(sample.jpeg), platform::ImageFormat::jpeg);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(platform::decodeJpegDirectly(bytes(sample.jpeg), std::nullopt)->naturalSize,
                  loaded->size());
    }
}

TEST(JpegDecodingTest, ImagesDrawWithTheDecoderThatCheckedThem) {
    // The loader's files go straight to it for every drawing, and come out as it gives them. What
    // libjpeg decodes at an eighth comes from the rows its check decoded where it kept them (here
    // the large grey image at 64 x 64), the rest from a decode of its own.
    const std::vector<std::optional<PixelSize>> targets{std::nullopt, PixelSize{64, 64},
                                                        PixelSize{169, 254}};
    for (const Sample& sample : allSamples()) {
        SCOPED_TRACE(sample.name);
        const std::optional<platform::Image> image = platform::decodeImage(bytes(sample.jpeg));
        if (!sample.direct && !image) continue;  // damaged beyond what the loader shows
        ASSERT_TRUE(image);
        const auto& encoded = std::get<platform::EncodedImage>(image->contents().source);
        EXPECT_EQ(encoded.decoder, sample.direct ? platform::ImageDecoder::libjpeg
                                                 : platform::ImageDecoder::pixbufLoader);
        if (!sample.direct) {
            EXPECT_FALSE(encoded.eighth);
        }
        for (const std::optional<PixelSize>& target : targets) {
            const std::optional<platform::Bitmap> drawn =
                platform::rasterForDrawing(image->contents(), target);
            const std::optional<platform::Bitmap> loader = platform::decodePixbufLoaderRaster(
                bytes(sample.jpeg), platform::ImageFormat::jpeg, target, encoded.transposed);
            ASSERT_TRUE(drawn && loader);
            expectSamePixels(*drawn, *loader);
        }
    }
}

// Damage anywhere in the stream, its last rows too, fails the check as it fails a whole decode,
// whether the check keeps the rows it decodes or only reads them; the loader then decides.
struct Damage {
    std::string name;
    std::string (*apply)(std::string jpeg);
    bool damaged;
};

std::size_t entropyStart(const std::string& jpeg) {
    const std::size_t scan = jpeg.find("\xff\xda");
    return scan + 2 +
           (static_cast<unsigned char>(jpeg[scan + 2]) << 8 |
            static_cast<unsigned char>(jpeg[scan + 3]));
}

// The generated images code every block with zero bits, so a set bit is a code no table holds.
std::vector<Damage> damages() {
    return {
        {"Intact", [](std::string jpeg) { return jpeg; }, false},
        {"DataAfterItsEnd", [](std::string jpeg) { return jpeg + "trailing"; }, false},
        {"CutInItsLastRow", [](std::string jpeg) { return jpeg.substr(0, jpeg.size() - 5); }, true},
        {"CutBeforeItsEndMarker", [](std::string jpeg) { return jpeg.substr(0, jpeg.size() - 2); },
         true},
        {"BadCodeInItsFirstRow",
         [](std::string jpeg) {
             jpeg[entropyStart(jpeg)] = '\x80';
             return jpeg;
         },
         true},
        {"BadCodeInItsLastRow",
         [](std::string jpeg) {
             jpeg[jpeg.size() - 4] = '\x80';
             return jpeg;
         },
         true},
        {"RestartMarkerAmidItsData",
         [](std::string jpeg) {
             const std::size_t start = entropyStart(jpeg);
             return jpeg.insert(start + (jpeg.size() - start) / 2, "\xff\xd0");
         },
         true},
        {"BytesBeforeItsEndMarker",
         [](std::string jpeg) { return jpeg.insert(jpeg.size() - 2, "sixteen stray by"); }, true},
    };
}

class JpegCheckTest : public testing::TestWithParam<Damage> {};

TEST_P(JpegCheckTest, MeetsWhatADecodeMeets) {
    const Damage& damage = GetParam();
    struct Base {
        std::string name;
        std::string jpeg;
        bool keepsEighth;  // an eighth large enough to draw a thumbnail from
    };
    const std::vector<Base> bases{{"rows read", testing_support::greyJpeg(600, 900), false},
                                  {"rows kept", testing_support::greyJpeg(1200, 1800), true}};
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        const std::string jpeg = damage.apply(base.jpeg);
        ASSERT_EQ(platform::decodeJpegDirectly(bytes(jpeg), PixelSize{1, 1}).has_value(),
                  !damage.damaged);
        const std::optional<platform::Image> image = platform::decodeImage(bytes(jpeg));
        if (damage.damaged && !image) continue;  // the loader shows nothing of it either
        ASSERT_TRUE(image);
        const auto& encoded = std::get<platform::EncodedImage>(image->contents().source);
        EXPECT_EQ(encoded.decoder, damage.damaged ? platform::ImageDecoder::pixbufLoader
                                                  : platform::ImageDecoder::libjpeg);
        EXPECT_EQ(encoded.eighth.has_value(), !damage.damaged && base.keepsEighth);
    }
}

INSTANTIATE_TEST_SUITE_P(JpegCheck, JpegCheckTest, testing::ValuesIn(damages()),
                         testing_support::rowName<Damage>);

}  // namespace
