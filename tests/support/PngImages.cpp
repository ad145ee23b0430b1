/*
 * Links tests to the platform's image code. A drawing becomes PNG bytes by writing it through the
 * platform's writer into a temporary file and reading it back. PNG bytes become a bitmap by
 * decoding them and redrawing the image at its own size. readPng adds the file's path to the
 * decoding error.
 */
#include "support/PngImages.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>

#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoding.h"
#include "platform/png/PngWriting.h"

namespace testing_support {
namespace {

// Lets unique_ptr close the temporary file on every path, including a throw from writePng;
// tmpfile's file is removed when closed.
struct FileClose {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

}  // namespace

std::string pngOf(platform::Size size, const platform::DrawingPass& draw) {
    return pngOf(platform::drawBitmap({size}, draw));
}

std::string pngOf(const platform::Bitmap& bitmap) {
    const std::unique_ptr<std::FILE, FileClose> file(std::tmpfile());
    if (!file) throw std::runtime_error("no temporary file");
    platform::writePng(bitmap, fileno(file.get()));
    // writePng writes through the descriptor, so the stream is rewound to read the bytes from the
    // start.
    std::rewind(file.get());
    std::string bytes;
    for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) {
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

platform::Bitmap pixelsOfPng(std::string_view bytes) {
    const std::optional<platform::Image> image =
        platform::decodeImage(std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (!image) throw std::runtime_error("no image");
    // Drawn one to one onto a clear canvas, the image's pixels come out as they are.
    const platform::Size size = image->size();
    return platform::drawBitmap({size}, [&] {
        image->drawInRect({0, 0, size.width, size.height});
    });
}

platform::Bitmap readPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return pixelsOfPng(bytes);
    } catch (const std::runtime_error&) {
        // Only std::runtime_error gains the path; other exceptions pass through unchanged.
        throw std::runtime_error(file.string() + " is no image");
    }
}

}  // namespace testing_support
