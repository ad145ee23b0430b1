// How much of a string can show in a rectangle, worked out before any layout: Pango lays out all
// it is given before the first line is drawn, which for a title of 64 MiB means minutes and
// gigabytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/drawing/Geometry.h"

namespace platform {

// The most of `text` that can show in `rect` at a font of `fontSize` points, as valid UTF-8 (each
// invalid sequence a U+FFFD): as many lines as fit, each as long as characters of a tenth of the
// size make it. Only characters that take room on a line count: combining marks and the
// characters that show as nothing (zero-width spaces, joiners, variation selectors) take none, and
// of more than 30 of them in a row, more than the stream-safe text format allows, the rest are left
// out, as they would show nothing more.
std::string showablePart(std::string_view text, const Rect& rect, double fontSize);

}  // namespace platform
