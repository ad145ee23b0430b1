// A bitmap: pixels drawn by a drawing pass or decoded from an image, read pixel by pixel.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The longer side of every raster: of a bitmap that a program writes (the largest thumbnail
// desktops ask for, 1024, at four pixels per point) and of the raster that an image keeps or is
// drawn from. Any scale then draws and decodes in bounded memory.
inline constexpr int maxRasterSide = 4096;

// Bitmaps are at most this many pixels each way, as Cairo's image surfaces are.
inline constexpr int maxBitmapSide = 32767;

class ImagePixels;  // the raster; its type stays inside the platform layer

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
    // A share of the raster, for whatever must keep it for as long as it needs it.
    const std::shared_ptr<const ImagePixels>& sharedPixels() const noexcept { return pixels_; }

  private:
    std::shared_ptr<const ImagePixels> pixels_;
};

}  // namespace platform
