// An image (NSImage): shared, reference-counted and never changed once made.
#pragma once

#include <memory>

#include "platform/drawing/Geometry.h"

namespace platform {

struct ImageContents;  // its type stays inside the platform layer

// Made from bytes by decodeImage (images/ImageDecoding.h).
class Image {
  public:
    // The natural size in points (pixels at the image's resolution, 72 per inch when unknown).
    Size size() const noexcept { return size_; }
    // Draws the whole image stretched to the rectangle, opaque, over what is there. False when
    // its bytes, checked when the image was made, still fail to decode when drawn (a damaged
    // stream inside intact chunks): nothing is drawn then.
    bool drawInRect(const Rect& rect) const;

    const ImageContents& contents() const noexcept { return *contents_; }

    Image(std::shared_ptr<const ImageContents> contents, Size size) noexcept
        : contents_(std::move(contents)), size_(size) {}

  private:
    std::shared_ptr<const ImageContents> contents_;
    Size size_;
};

}  // namespace platform
