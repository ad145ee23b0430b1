// What the parent takes from the restricted child: only sealed bytes, within the most the request
// can make, in the format asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/FileDescriptor.h"
#include "platform/drawing/Drawing.h"
#include "platform/hosting/CheckedImage.h"
#include "support/PngImages.h"
#include "support/TestRows.h"

namespace {

using platform::CheckedImage;
using platform::FileDescriptor;
using platform::ImageFormat;
using platform::ImageLimit;

// MFD_ALLOW_SEALING lets the image check seal this file later. EXPECT is used instead of ASSERT
// because gtest's ASSERT macros only work inside functions that return void.
FileDescriptor memoryFile(const std::string& contents) {
    FileDescriptor file(::memfd_create("image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    EXPECT_GE(file.get(), 0);
    EXPECT_EQ(::write(file.get(), contents.data(), contents.size()), ssize_t(contents.size()));
    return file;
}

// The bytes taken, or nothing where the image is refused.
std::optional<std::string> taken(int file, const ImageLimit& limit) {
    // A refused image shows up as a std::system_error from the constructor. Any other exception
    // escapes and fails the test.
    try {
        const CheckedImage image(file, limit);
        // The bytes are copied out while the CheckedImage is still in scope.
        return std::string(reinterpret_cast<const char*>(image.bytes().data()),
                           image.bytes().size());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The temporary FileDescriptor lives until the end of the full expression. Its descriptor
// therefore stays open for the whole check.
std::optional<std::string> taken(const std::string& contents, const ImageLimit& limit) {
    return taken(memoryFile(contents).get(), limit);
}

// Each cast keeps only the low byte of the shifted value, which gives four bytes, most significant
// first. For example, 65 gives the bytes 0, 0, 0, 65.
std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A chunk with a CRC of zeros: the check looks at the structure, not the sums.
std::string chunk(const std::string& type, const std::string& data) {
    // The four-byte length counts the data only. After it come the type, the data and four zero
    // bytes in the CRC's place, so an empty data string makes a 12-byte chunk.
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + std::string(4, '\0');
}

// The eight-byte PNG signature that every PNG built here starts with.
const std::string signature("\x89PNG\r\n\x1a\n", 8);

std::string header(std::uint32_t width, std::uint32_t height) {
    // After width and height, these five bytes complete the 13 bytes of IHDR data, so the whole
    // chunk is 25 bytes.
    return chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5));
}

// The size is 8 + 25 + 12 + 12 = 57 bytes plus padding, because the padding is the tEXt chunk's
// only data. Each byte of padding adds exactly one byte to the file.
std::string png(std::uint32_t width, std::uint32_t height, std::size_t padding = 0) {
    return signature + header(width, height) + chunk("tEXt", std::string(padding, 'x')) +
           chunk("IEND", "");
}

struct FormatCase {
    const char* name;
    ImageLimit limit;
    std::string contents;
    bool taken;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name; }

std::vector<FormatCase> formatCases() {
    // A 64 by 64 limit: a side of 64 is the largest accepted and 65 is the first refused.
    const ImageLimit png64 = platform::pngLimit(64, 64);
    const ImageLimit pdf = platform::vectorLimit(ImageFormat::pdf);
    const ImageLimit svg = platform::vectorLimit(ImageFormat::svg);
    // The cut-short chunk declares 256 bytes of data (0, 0, 1, 0 big-endian), but the file ends
    // right after its type. The SVG root must be exactly svg, not merely start with it, while an
    // SVG with no XML declaration is still taken.
    return {
        {"Png", png64, png(64, 1), true},
        {"PngWiderThanAsked", png64, png(65, 1), false},
        {"PngHigherThanAsked", png64, png(1, 65), false},
        {"PngOfNoPixels", png64, png(0, 1), false},
        {"PngWithoutIhdrFirst", png64, signature + chunk("IEND", ""), false},
        {"PngEndingBeforeIend", png64, signature + header(1, 1), false},
        {"PngWithBytesAfterIend", png64, png(1, 1) + "x", false},
        {"PngWithAChunkCutShort", png64, signature + header(1, 1) + "\0\0\1\0IDAT", false},
        {"PngWithASecondIhdr", png64, signature + header(1, 1) + header(1, 1) + chunk("IEND", ""),
         false},
        {"SvgAskedForAPng", png64, "<svg></svg>", false},
        {"Nothing", png64, "", false},
        {"Pdf", pdf, "%PDF-1.7\n", true},
        {"PngAskedForAPdf", pdf, png(1, 1), false},
        {"Svg", svg, "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"SvgWithoutADeclaration", svg, "<svg>\n</svg>", true},
        {"SvgUnderAnotherRoot", svg, "<?xml version=\"1.0\"?><svgx/>", false},
        {"SvgWithAnUnfinishedDeclaration", svg, "<?xml <svg>", false},
        {"PdfAskedForAnSvg", svg, "%PDF-1.7\n", false},
    };
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, TakesOnlyTheFormatAskedFor) {
    // Only whether any bytes came back is compared here; the exact bytes are compared in the limit
    // tests.
    EXPECT_EQ(taken(GetParam().contents, GetParam().limit).has_value(), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(CheckedImage, FormatTest, testing::ValuesIn(formatCases()),
                         testing_support::rowName<FormatCase>);

struct LimitCase {
    const char* name;
    ImageLimit limit;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

class LimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, TakesUpToTheLimitAndNotAByteMore) {
    const ImageLimit& limit = GetParam().limit;
    // The padding fills the gap between the 57-byte smallest PNG and the limit, so the file is
    // exactly limit.bytes long. The ASSERT confirms that arithmetic before anything relies on it.
    const std::string largest = png(1, 1, limit.bytes - png(1, 1).size());
    ASSERT_EQ(largest.size(), limit.bytes);
    // At the limit the bytes must come back unchanged, not merely be accepted.
    EXPECT_EQ(taken(largest, limit), largest);
    // One more byte of padding makes the file limit.bytes + 1, which must be refused.
    EXPECT_FALSE(taken(png(1, 1, limit.bytes - png(1, 1).size() + 1), limit));
}

// Two limits, one pixel and 300 by 200, so the size bound is checked at two points rather than
// one.
INSTANTIATE_TEST_SUITE_P(CheckedImage, LimitTest,
                         testing::Values(LimitCase{"OnePixel", platform::pngLimit(1, 1)},
                                         LimitCase{"ManyPixels", platform::pngLimit(300, 200)}),
                         testing_support::rowName<LimitCase>);

// Sparse: its size costs nothing, and it is refused without being read.
TEST(CheckedImage, RefusesASparseFileUnread) {
    const FileDescriptor sparse = memoryFile("%PDF-");
    // off_t{2} << 30 is 2 GiB. ftruncate grows the memory file without writing to it, so only the
    // first five bytes hold data.
    ASSERT_EQ(::ftruncate(sparse.get(), off_t{2} << 30), 0);
    // A PDF limit is used because the five bytes begin like a PDF, which leaves the size as the
    // only reason to refuse.
    EXPECT_FALSE(taken(sparse.get(), platform::vectorLimit(ImageFormat::pdf)));
}

// Pixels that do not compress (translucent, so that every byte of each is kept), as the PNG writer
// stores them, stay within the limit: one pixel, where the framing weighs most, and many chunks.
class WritersLargestPng : public testing::TestWithParam<int> {};

TEST_P(WritersLargestPng, FitsTheLimit) {
    const int side = GetParam();
    // A fixed seed, so every run draws the same pixels.
    std::uint32_t noise = 1;
    const std::string written = testing_support::pngOf({double(side), double(side)}, [&] {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // A linear congruential step using 32-bit unsigned wrap-around. Bits 8 to 31 give
                // red, green and blue, and the low seven bits give an alpha between 128 and 255.
                noise = noise * 1664525 + 1013904223;
                platform::Color::calibratedRgbColor(
                    (noise >> 8 & 255) / 255.0, (noise >> 16 & 255) / 255.0, (noise >> 24) / 255.0,
                    (128 + (noise & 127)) / 255.0)
                    .setFill();
                // Copy compositing stores the colour as given instead of blending it with what is
                // beneath, so each pixel keeps its own values.
                platform::fillRect({double(x), double(y), 1, 1},
                                   platform::CompositingOperation::copy);
            }
        }
    });
    // More than three bytes per pixel means the writer did not squeeze the noise below raw RGB
    // size. For side 64 that bound is 12288 bytes.
    EXPECT_GT(written.size(), std::size_t(side * side * 3)) << "the pixels compressed";
    // The exact written bytes must come back, under the limit for the very size drawn.
    EXPECT_EQ(taken(written, platform::pngLimit(side, side)), written);
}

INSTANTIATE_TEST_SUITE_P(CheckedImage, WritersLargestPng, testing::Values(1, 64),
                         [](const testing::TestParamInfo<int>& row) {
                             // Rows are named Side1 and Side64.
                             return "Side" + std::to_string(row.param);
                         });

// Whoever else holds the file (a process the child left behind) cannot change it once taken, and
// one still able to write through a mapping of it keeps it from being taken at all.
TEST(CheckedImage, IsSealedBeforeItIsRead) {
    const ImageLimit limit = platform::pngLimit(1, 1);
    const FileDescriptor file = memoryFile(png(1, 1));
    {
        // A shared writable mapping made before the check. Linux does not let a write seal be
        // added to a memory file while such a mapping exists, so the image must be refused.
        void* writable = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
        ASSERT_NE(writable, MAP_FAILED);
        EXPECT_FALSE(taken(file.get(), limit));
        ::munmap(writable, 4096);
    }
    // Taken once the mapping is gone. From here on the file is sealed, so writes and size changes
    // through any descriptor fail.
    const CheckedImage image(file.get(), limit);
    // Checked through the test's own descriptor, which stands for the process the child left
    // behind.
    EXPECT_LT(::write(file.get(), "x", 1), 0);
    EXPECT_NE(::ftruncate(file.get(), 0), 0);
    // Shrinking to nothing and growing to 1 MiB must both fail.
    EXPECT_NE(::ftruncate(file.get(), 1 << 20), 0);

    // Without MFD_ALLOW_SEALING, a memory file cannot take any seal, so its contents could change
    // at any time. Such a file must be refused.
    const FileDescriptor unsealable(::memfd_create("image", MFD_CLOEXEC));
    ASSERT_EQ(::write(unsealable.get(), png(1, 1).data(), png(1, 1).size()),
              ssize_t(png(1, 1).size()));
    EXPECT_FALSE(taken(unsealable.get(), limit));
}

}  // namespace
