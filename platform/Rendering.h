// Runs a drawing pass on a canvas of its own and hands over what it drew: the host's side of a
// drawing context, for the programs. The pass draws through Drawing.h into the current graphics
// context, whose origin is the canvas's bottom-left corner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Geometry.h"
#include "platform/GraphicsContext.h"

namespace platform {

struct ImagePixels;  // the raster; its type stays inside the platform layer

using DrawingPass = std::function<void()>;

struct Canvas {
    Size size;         // in points
    double scale = 1;  // pixels per point, for bitmaps
    Appearance appearance = Appearance::light;
};

// One pixel's colour, not premultiplied.
struct Pixel {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

class Bitmap {
  public:
    explicit Bitmap(std::shared_ptr<const ImagePixels> pixels) noexcept
        : pixels_(std::move(pixels)) {}

    int width() const noexcept;
    int height() const noexcept;
    // The pixel in column x of row y, rows counted from the top as image files store them.
    // Throws std::out_of_range outside the bitmap.
    Pixel pixel(int x, int y) const;

    const ImagePixels& pixels() const noexcept { return *pixels_; }

  private:
    std::shared_ptr<const ImagePixels> pixels_;
};

// Bitmaps are at most this many pixels each way.
inline constexpr int maxBitmapSide = 32767;

// The number of pixels that `points` take at `scale`: rounded up, at least one. Nothing when it
// is not finite or more than maxBitmapSide.
std::optional<int> pixelExtent(double points, double scale) noexcept;

// Draws the canvas into a bitmap of pixelExtent(width) x pixelExtent(height) pixels, transparent
// where the pass draws nothing. Throws std::system_error when the bitmap cannot be made.
Bitmap drawBitmap(const Canvas& canvas, const DrawingPass& draw);

// Writes the bitmap to the open file as a PNG image (8-bit RGBA). Throws std::system_error when
// writing fails.
void writePng(const Bitmap& bitmap, int fileDescriptor);

enum class VectorFormat { pdf, svg };

// Draws the canvas as a vector document of its size in points and writes it to the open file.
// Throws std::system_error when writing fails.
void writeVector(VectorFormat format, const Canvas& canvas, const DrawingPass& draw,
                 int fileDescriptor);

}  // namespace platform
