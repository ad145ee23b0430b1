// PNG images for tests: drawn with the platform's own drawing, and read back into pixels through
// the platform's decoder, so that tests see what a viewer of the file would see.
#pragma once

#include <filesystem>
#include <string>

#include "platform/cairo/Rendering.h"

namespace testing_support {

// The bytes of a PNG image of `size` pixels, drawn by `draw` at one pixel per point.
std::string pngOf(platform::Size size, const platform::DrawingPass& draw);

// The pixels of a PNG file. Throws std::runtime_error when the file is no image.
platform::Bitmap readPng(const std::filesystem::path& file);

}  // namespace testing_support
