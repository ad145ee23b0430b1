// Writing a bitmap as a PNG image.
#pragma once

#include "platform/images/Bitmap.h"

namespace platform {

// Writes the bitmap to the open file as a PNG image: 8-bit RGB when every pixel is opaque, else
// 8-bit RGBA. Throws std::system_error when writing fails.
// Defined in PngWriting.cpp, in the images module; the programs link the forwarder in
// modules/ImagesForwarding.cpp instead, which loads that module.
void writePng(const Bitmap& bitmap, int fileDescriptor);

}  // namespace platform
