// An image (NSImage): shared, reference-counted and never changed once made.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "platform/base/ByteBuffer.h"
#include "platform/drawing/Geometry.h"

namespace platform {

struct ImageContents;  // its type stays inside the platform layer

class Image {
  public:
    // Decodes bytes in any format the image loaders know (initWithData:); nothing for bytes that
    // are no image. Memory stays bounded for any input: a huge image is decoded at a reduced
    // pixel size (longer side at most 4096 pixels) and keeps its natural size in points. Like
    // the platform's, an image may keep its bytes and decode them when drawn, at the size drawn.
    static std::optional<Image> decode(ByteBuffer bytes);
    // The same for bytes that the image copies when it keeps them.
    static std::optional<Image> decode(std::span<const std::byte> bytes);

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
