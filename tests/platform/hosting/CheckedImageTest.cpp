// What the parent takes from the restricted child: only sealed bytes, within the most the request
// can make, in the format asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/FileDescriptor.h"
#include "platform/drawing/Drawing.h"
#include "platform/hosting/CheckedImage.h"
#include "support/PngImages.h"

namespace {

using platform::CheckedImage;
using platform::FileDescriptor;
using platform::ImageFormat;
using platform::ImageLimit;

FileDescriptor memoryFile(const std::string& contents) {
    FileDescriptor file(::memfd_create("image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    EXPECT_GE(file.get(), 0);
    EXPECT_EQ(::write(file.get(), contents.data(), contents.size()), ssize_t(contents.size()));
    return file;
}

// The bytes taken, or nothing where the image is refused.
std::optional<std::string> taken(int file, const ImageLimit& limit) {
    try {
        const CheckedImage image(file, limit);
        return std::string(reinterpret_cast<const char*>(image.bytes().data()),
                           image.bytes().size());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<std::string> taken(const std::string& contents, const ImageLimit& limit) {
    return taken(memoryFile(contents).get(), limit);
}

std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A chunk with a CRC of zeros: the check looks at the structure, not the sums.
std::string chunk(const std::string& type, const std::string& data) {
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + std::string(4, '\0');
}

const std::string signature("\x89PNG\r\n\x1a\n", 8);

std::string header(std::uint32_t width, std::uint32_t height) {
    return chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5));
}

std::string png(std::uint32_t width, std::uint32_t height, std::size_t padding = 0) {
    return signature + header(width, height) + chunk("tEXt", std::string(padding, 'x')) +
           chunk("IEND", "");
}

TEST(CheckedImage, TakesOnlyTheFormatAskedFor) {
    const ImageLimit png64 = platform::pngLimit(64, 64);
    const ImageLimit pdf = platform::vectorLimit(ImageFormat::pdf);
    const ImageLimit svg = platform::vectorLimit(ImageFormat::svg);
    struct Case {
        const char* name;
        ImageLimit limit;
        std::string contents;
        bool taken;
    };
    const std::vector<Case> cases{
        {"PNG", png64, png(64, 1), true},
        {"PNG wider than asked", png64, png(65, 1), false},
        {"PNG higher than asked", png64, png(1, 65), false},
        {"PNG of no pixels", png64, png(0, 1), false},
        {"PNG without IHDR first", png64, signature + chunk("IEND", ""), false},
        {"PNG ending before IEND", png64, signature + header(1, 1), false},
        {"PNG with bytes after IEND", png64, png(1, 1) + "x", false},
        {"PNG with a chunk cut short", png64, signature + header(1, 1) + "\0\0\1\0IDAT", false},
        {"PNG with a second IHDR", png64,
         signature + header(1, 1) + header(1, 1) + chunk("IEND", ""), false},
        {"SVG asked for a PNG", png64, "<svg></svg>", false},
        {"nothing", png64, "", false},
        {"PDF", pdf, "%PDF-1.7\n", true},
        {"PNG asked for a PDF", pdf, png(1, 1), false},
        {"SVG", svg, "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"SVG without a declaration", svg, "<svg>\n</svg>", true},
        {"SVG under another root", svg, "<?xml version=\"1.0\"?><svgx/>", false},
        {"SVG with an unfinished declaration", svg, "<?xml <svg>", false},
        {"PDF asked for an SVG", svg, "%PDF-1.7\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(taken(c.contents, c.limit).has_value(), c.taken) << c.name;
    }
}

TEST(CheckedImage, TakesUpToTheLimitAndNotAByteMore) {
    for (const ImageLimit& limit : {platform::pngLimit(1, 1), platform::pngLimit(300, 200)}) {
        const std::string largest = png(1, 1, limit.bytes - png(1, 1).size());
        ASSERT_EQ(largest.size(), limit.bytes);
        EXPECT_EQ(taken(largest, limit), largest);
        EXPECT_FALSE(taken(png(1, 1, limit.bytes - png(1, 1).size() + 1), limit));
    }
    // Sparse: its size costs nothing, and it is refused without being read.
    const FileDescriptor sparse = memoryFile("%PDF-");
    ASSERT_EQ(::ftruncate(sparse.get(), off_t{2} << 30), 0);
    EXPECT_FALSE(taken(sparse.get(), platform::vectorLimit(ImageFormat::pdf)));
}

// Pixels that do not compress (translucent, so that every byte of each is kept), as the PNG writer
// stores them, stay within the limit.
TEST(CheckedImage, TheLimitHoldsTheWritersLargestPng) {
    constexpr int side = 64;
    std::uint32_t noise = 1;
    const std::string written = testing_support::pngOf({side, side}, [&] {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                noise = noise * 1664525 + 1013904223;
                platform::Color::calibratedRgbColor(
                    (noise >> 8 & 255) / 255.0, (noise >> 16 & 255) / 255.0, (noise >> 24) / 255.0,
                    (128 + (noise & 127)) / 255.0)
                    .setFill();
                platform::fillRect({double(x), double(y), 1, 1},
                                   platform::CompositingOperation::copy);
            }
        }
    });
    EXPECT_GT(written.size(), std::size_t{side * side * 3}) << "the pixels compressed";
    EXPECT_EQ(taken(written, platform::pngLimit(side, side)), written);
}

// Whoever else holds the file (a process the child left behind) cannot change it once taken, and
// one still able to write through a mapping of it keeps it from being taken at all.
TEST(CheckedImage, IsSealedBeforeItIsRead) {
    const ImageLimit limit = platform::pngLimit(1, 1);
    const FileDescriptor file = memoryFile(png(1, 1));
    {
        void* writable = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
        ASSERT_NE(writable, MAP_FAILED);
        EXPECT_FALSE(taken(file.get(), limit));
        ::munmap(writable, 4096);
    }
    const CheckedImage image(file.get(), limit);
    EXPECT_LT(::write(file.get(), "x", 1), 0);
    EXPECT_NE(::ftruncate(file.get(), 0), 0);
    EXPECT_NE(::ftruncate(file.get(), 1 << 20), 0);

    const FileDescriptor unsealable(::memfd_create("image", MFD_CLOEXEC));
    ASSERT_EQ(::write(unsealable.get(), png(1, 1).data(), png(1, 1).size()),
              ssize_t(png(1, 1).size()));
    EXPECT_FALSE(taken(unsealable.get(), limit));
}

}  // namespace
