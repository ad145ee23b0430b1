// A decoded image (NSImage): shared, reference-counted and never changed after decoding.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "platform/Geometry.h"

namespace platform {

struct ImagePixels;  // the decoded raster; its type stays inside the platform layer

class Image {
public:
    // Decodes bytes in any format the image loaders know (initWithData:); nothing for bytes that
    // are no image. Memory stays bounded for any input: a huge image is decoded at a reduced
    // pixel size (longer side at most 4096 pixels) and keeps its natural size in points.
    static std::optional<Image> decode(std::span<const std::byte> bytes);

    // The natural size in points (pixels at the image's resolution, 72 per inch when unknown).
    Size size() const noexcept { return size_; }
    // Draws the whole image stretched to the rectangle, opaque, over what is there.
    void drawInRect(const Rect& rect) const;

    const ImagePixels& pixels() const noexcept { return *pixels_; }

    Image(std::shared_ptr<const ImagePixels> pixels, Size size) noexcept
        : pixels_(std::move(pixels)), size_(size) {}

private:
    std::shared_ptr<const ImagePixels> pixels_;
    Size size_;
};

}  // namespace platform
