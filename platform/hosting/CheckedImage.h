// What the restricted child made, taken by the parent only once it cannot change and is what was
// asked for: the child, and anything it left running, may have been taken over, so the parent
// trusts nothing of the file it hands back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/hosting/SealedFile.h"

namespace platform {

enum class ImageFormat { png, pdf, svg };

// The format a request asks for, and the most bytes and pixels any image the request can make
// has. Nothing larger is taken, whatever the file holds.
struct ImageLimit {
    ImageFormat format;
    std::uint64_t bytes;
    int width = 0;  // the most pixels of a PNG; nothing for PDF and SVG
    int height = 0;
};

// A PNG of at most width x height pixels, as the PNG writer makes it: the signature, IHDR, the rows
// (a filter byte and at most four bytes a pixel) deflated, in IDAT chunks of pngChunkBytes but the
// last, and IEND. Deflating grows data that does not compress by at most an eighth, a sixty-fourth
// and 11 bytes: zlib's bound at any settings, and more than libdeflate's stored blocks and the
// zlib wrapper add (5 bytes a block of up to 64 KiB, and 6).
ImageLimit pngLimit(int width, int height);
// A PDF or SVG preview card: at most one raster (the cover, at most maxRasterSide pixels a side)
// as a PNG in base64 or deflated, and the card's text with its fonts' glyphs (only the lines that
// fit are drawn), for which vectorAllowance is kept.
ImageLimit vectorLimit(ImageFormat format);

inline constexpr std::size_t pngChunkBytes = 8192;
inline constexpr std::uint64_t vectorAllowance = std::uint64_t{32} << 20;

// The bytes of the memory file `image` (made with MFD_ALLOW_SEALING), sealed (SealedFile) before
// anything is read, within the limit's bytes, and checked to start as the format asked for: a
// PNG's signature, its IHDR first (within the pixel limit) and IEND last; "%PDF-"; an <svg> root.
// Throws PlatformError (the file's read failing, with the reason) when it cannot be sealed, is
// larger than the limit or is not the format asked for.
class CheckedImage {
  public:
    CheckedImage(int image, const ImageLimit& limit);

    std::span<const std::byte> bytes() const noexcept { return file_.bytes(); }

  private:
    SealedFile file_;
};

}  // namespace platform
