/*
 * Composites a source over the canvas through a box's coverage, as an antialiased fill does.
 * compositeCoveredBox splits the box into a partly covered top row, the whole rows between and a
 * partly covered bottom row. renderRow turns each band into at most four spans, and RowCompositor
 * sends them to pixman: long fully covered runs go without a mask, the rest through one row of
 * coverage bytes that every row of the band reads.
 */
#include "platform/raster/BoxCompositing.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::raster {
namespace {

// A run of pixels from x to the next span's x, covered by coverage / 255.
struct Span {
    int x;
    std::uint8_t coverage;
};

// Shorter runs of full coverage stay in the mask rather than cost a call of their own.
constexpr int runLength = 8;

class RowCompositor {
  public:
    RowCompositor(pixman_image_t* canvas, const SourceImage& source, pixman_image_t* mask,
                  std::uint8_t* maskData)
        : canvas_(canvas), source_(source), mask_(mask), maskData_(maskData) {}

    // Rows y to y + h - 1, alike, as the spans cover them.
    void render(int y, int h, const Span* spans, int count) const {
        // A single fully covered run, as for a box on whole columns, needs no mask at all.
        if (count == 2 && spans[0].coverage == 0xff) {
            composite(nullptr, spans[0].x, y, spans[1].x - spans[0].x, h);
            return;
        }
        // maskStart to maskEnd is the pending run, whose coverage lies in maskData_ from its first
        // byte; cursor is where the next pixel's byte goes.
        std::uint8_t* cursor = maskData_;
        int maskStart = spans[0].x;
        int maskEnd = maskStart;
        for (; count > 1; ++spans, --count) {
            int length = spans[1].x - spans[0].x;
            *cursor++ = spans[0].coverage;
            if (length > 1) {
                // A long fully covered run flushes what is pending, is composited without a mask,
                // and starts the mask afresh after it; the byte just written is dropped by the
                // reset.
                if (length >= runLength && spans[0].coverage == 0xff) {
                    if (maskEnd != maskStart) {
                        composite(mask_, maskStart, y, maskEnd - maskStart, h);
                    }
                    composite(nullptr, spans[0].x, y, length, h);
                    cursor = maskData_;
                    maskStart = spans[1].x;
                } else if (spans[0].coverage == 0 && maskEnd - maskStart > runLength) {
                    // An empty run after a pending run wider than runLength ends that run, so the
                    // empty pixels are not composited.
                    composite(mask_, maskStart, y, maskEnd - maskStart, h);
                    cursor = maskData_;
                    maskStart = spans[1].x;
                } else {
                    // The run's first byte is already written, so the remaining length - 1 bytes
                    // follow. A run of 3 at 128 writes one byte above and two here.
                    --length;
                    std::memset(cursor, spans[0].coverage, static_cast<std::size_t>(length));
                    cursor += length;
                }
            }
            maskEnd = spans[1].x;
        }
        if (maskEnd != maskStart) composite(mask_, maskStart, y, maskEnd - maskStart, h);
    }

  private:
    // The mask origin is always 0, 0, because the mask's first byte is the run's first pixel.
    void composite(pixman_image_t* mask, int x, int y, int width, int height) const {
        pixman_image_composite32(PIXMAN_OP_OVER, source_.image.get(), mask, canvas_,
                                 x + source_.offsetX, y + source_.offsetY, 0, 0, x, y, width,
                                 height);
    }

    pixman_image_t* canvas_;
    const SourceImage& source_;
    pixman_image_t* mask_;
    std::uint8_t* maskData_;
};

// The spans of rows covered `coverage` / 256 of their height across the box's columns.
void renderRow(const RowCompositor& rows, const FixedBox& box, int y, int h, int coverage) {
    // At most four spans: a partial left column, the full columns, a partial right column, and a
    // span that only marks the end.
    Span spans[4];
    int count = 0;
    const auto add = [&](int x, int value) {
        spans[count++] = {x, static_cast<std::uint8_t>(value)};
    };
    int x1 = fixedFloor(box.left);
    int x2 = fixedFloor(box.right);
    if (x2 > x1) {
        if (!fixedIsInteger(box.left)) {
            // The coverage is scaled by the part of the pixel inside the box. With coverage 256
            // and a left fraction of 64, 256 * 192 >> 8 = 192.
            add(x1, coverage * (256 - fixedFraction(box.left)) >> 8);
            ++x1;
        }
        // This maps 256, a whole row, to 255 and leaves any smaller coverage unchanged, so it fits
        // in a byte.
        if (x2 > x1) add(x1, coverage - (coverage >> 8));
        if (!fixedIsInteger(box.right)) {
            add(x2, coverage * fixedFraction(box.right) >> 8);
            ++x2;
        }
    } else {
        // Both edges lie in one column, so the width in 1/256 pixel scales the coverage: 128 * 64
        // >> 8 = 32.
        add(x2, coverage * (box.right - box.left) >> 8);
        ++x2;
    }
    add(x2, 0);
    rows.render(y, h, spans, count);
}

}  // namespace

bool compositeCoveredBox(pixman_image_t* canvas, const SourceImage& source, const FixedBox& box,
                         const PixelRect& bounded) {
    // One row of coverage, which every row of a call reads again (a stride of zero).
    const int maskWidth = (bounded.width + 3) & ~3;
    // The bytes are rounded up to whole 32-bit words: a width of 10 takes 12 bytes, or 3 words.
    std::vector<std::uint32_t> maskWords(static_cast<std::size_t>(maskWidth) / 4);
    const PixmanImage mask(
        pixman_image_create_bits(PIXMAN_a8, maskWidth, bounded.height, maskWords.data(), 0));
    if (!mask) return false;
    const RowCompositor rows(canvas, source, mask.get(),
                             reinterpret_cast<std::uint8_t*>(maskWords.data()));

    int y1 = fixedFloor(box.top);
    const int y2 = fixedFloor(box.bottom);
    if (y2 > y1) {
        if (!fixedIsInteger(box.top)) {
            renderRow(rows, box, y1, 1, 256 - fixedFraction(box.top));
            ++y1;
        }
        // All whole rows form one band of y2 - y1 rows.
        if (y2 > y1) renderRow(rows, box, y1, y2 - y1, 256);
        if (!fixedIsInteger(box.bottom)) renderRow(rows, box, y2, 1, fixedFraction(box.bottom));
    } else {
        renderRow(rows, box, y1, 1, box.bottom - box.top);
    }
    return true;
}

void compositeAlignedBox(pixman_image_t* canvas, const SourceImage& source, const PixelRect& box) {
    pixman_image_composite32(PIXMAN_OP_OVER, source.image.get(), nullptr, canvas,
                             box.x + source.offsetX, box.y + source.offsetY, box.x, box.y, box.x,
                             box.y, box.width, box.height);
}

}  // namespace platform::raster
