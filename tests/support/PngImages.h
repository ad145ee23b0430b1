// PNG images for tests: drawn with the platform's own drawing, and read back into pixels through
// the platform's decoder, so that tests see what a viewer of the file would see.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/cairo/Rendering.h"

namespace testing_support {

// The bytes of a PNG image of `size` pixels, drawn by `draw` at one pixel per point.
std::string pngOf(platform::Size size, const platform::DrawingPass& draw);

// The bytes of the bitmap written as a PNG image.
std::string pngOf(const platform::Bitmap& bitmap);

// The pixels of the PNG image in `bytes`. Throws std::runtime_error when they are no image.
platform::Bitmap pixelsOfPng(std::string_view bytes);

// The pixels of a PNG file. Throws std::runtime_error when the file is no image.
platform::Bitmap readPng(const std::filesystem::path& file);

}  // namespace testing_support
