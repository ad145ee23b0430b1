// The common JPEG, decoded straight with libjpeg, comes out as gdk-pixbuf's loader gives it: the
// same pixels at every size drawn and the same natural size. What it cannot be as sure of is left
// to the loader, which then decodes it for every drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/images/ImageDecoders.h"
#include "support/GeneratedImages.h"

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
        {"grey, Mozilla", contents(corpus / "mozilla" / "jpg-gray.jpg"), true},
        {"colour with a colour profile", contents(corpus / "mozilla" / "jpg-srgb-icc.jpg"), true},
        {"restart markers", contents(corpus / "restarts.jpg"), true},
        {"one pixel", contents(corpus / "mozilla" / "jpg-size-1x1.jpg"), true},
        {"progressive", contents(corpus / "mozilla" / "jpg-progressive.jpg"), false},
        {"CMYK", contents(corpus / "mozilla" / "jpg-cmyk-1.jpg"), false},
        {"scan by component", contents(corpus / "non-interleaved-mcu.jpg"), false},
        {"Exif orientation", testing_support::withOrientation(grey, 6), false},
        {"cut short", grey.substr(0, grey.size() / 2), false},
    };
}

TEST(JpegDecodingTest, DirectDecodingGivesWhatTheLoaderGives) {
    const std::vector<std::optional<PixelSize>> targets{std::nullopt, PixelSize{1, 1},
                                                        PixelSize{64, 64}, PixelSize{169, 254},
                                                        PixelSize{5000, 5000}};
    for (const Sample& sample : samples()) {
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
    // libjpeg decodes at an eighth (here at 64 x 64 and at the natural size of one pixel) comes
    // from the rows its check decoded, the rest from a decode of its own.
    const std::vector<std::optional<PixelSize>> targets{std::nullopt, PixelSize{64, 64},
                                                        PixelSize{169, 254}};
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const std::optional<platform::Image> image = platform::Image::decode(bytes(sample.jpeg));
        if (!sample.direct && !image) continue;  // damaged beyond what the loader shows
        ASSERT_TRUE(image);
        const auto& encoded = std::get<platform::EncodedImage>(image->contents().source);
        EXPECT_EQ(encoded.decoder, sample.direct ? platform::ImageDecoder::libjpeg
                                                 : platform::ImageDecoder::pixbufLoader);
        EXPECT_EQ(encoded.eighth.has_value(), sample.direct);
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

}  // namespace
