// Whether a JPEG's Exif data turns its picture, as gdk-pixbuf's JPEG loader reads it.
#pragma once

#include <cstddef>
#include <span>

namespace platform {

// True when gdk-pixbuf's loader plainly finds no turn in this APP1 segment's data (all of it, after
// the length): no Exif data, or a well-formed first directory whose orientation tags, if any, read
// 1. False wherever its reading might give anything else, which leaves the file to the loader.
bool exifLeavesUpright(std::span<const std::byte> segment) noexcept;

}  // namespace platform
