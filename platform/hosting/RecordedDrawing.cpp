/*
 * Records one drawing pass and then picks how to turn it into a bitmap. RecordingGraphicsContext
 * stands in as the current context while the pass runs, storing each call as an Operation instead
 * of drawing it. It decodes each image on the spot into a RecordedImage and records only its
 * index. renderBitmap then asks imagesAlone whether the pass was images over fill colours only: if
 * so, the raster module composes those images directly; otherwise drawBitmap runs and replay
 * re-issues every operation in order against the real context.
 */
#include "platform/hosting/RecordedDrawing.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/drawing/AffineTransform.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/PixelSize.h"
#include "platform/raster/ImageComposition.h"

namespace platform {
namespace {

struct SetFill {
    Color color;
};
struct FillRect {
    Rect rect;
    CompositingOperation operation;
};
struct FillRoundedRect {
    Rect rect;
    double xRadius, yRadius;
};
struct DrawString {
    std::string text;
    Rect rect;
    TextAttributes attributes;
};
// One of the images recorded, by its place among them.
struct DrawImage {
    std::size_t index;
};
// An image by its decoded raster, which the graphics context draws as it is.
struct RecordedImage {
    Image image;
    PlacedImage placed;
};
using Operation = std::variant<SetFill, FillRect, FillRoundedRect, DrawString, DrawImage>;

class RecordingGraphicsContext final : public GraphicsContext {
  public:
    // The flipped transform and the scale let drawImage work out the device pixel size an image
    // will cover, as the real context would.
    explicit RecordingGraphicsContext(const Canvas& canvas)
        : userToDevice_(flippedUserSpace(canvas.size.height).toDevice()), scale_(canvas.scale) {}

    void setFillColor(const Color& color) override { operations_.push_back(SetFill{color}); }
    void fillRect(const Rect& rect, CompositingOperation operation) override {
        operations_.push_back(FillRect{rect, operation});
    }
    void fillRoundedRect(const Rect& rect, double xRadius, double yRadius) override {
        operations_.push_back(FillRoundedRect{rect, xRadius, yRadius});
    }
    void drawString(std::string_view text, const Rect& rect,
                    const TextAttributes& attributes) override {
        operations_.push_back(DrawString{std::string(text), rect, attributes});
    }
    bool drawImage(const Image& image, const Rect& rect) override {
        // An undrawable rect counts as drawn but records nothing, so it adds no operation.
        if (!isDrawable(rect)) return true;
        std::optional<Bitmap> raster =
            rasterForDrawing(image.contents(), devicePixels(userToDevice_, scale_, scale_, rect));
        // A failed decode reports failure and records nothing, leaving operations_ and images_ in
        // step.
        if (!raster) return false;
        // Keeps the original image's point size but swaps in the raster already decoded for this
        // rect, so replay does not decode again.
        Image decoded(std::make_shared<const ImageContents>(ImageContents{*raster}), image.size());
        // The index is the size before the push below, so it names the entry about to be added.
        operations_.push_back(DrawImage{images_.size()});
        images_.push_back({std::move(decoded), {std::move(*raster), rect}});
        return true;
    }

    // The images in the order drawn, when the pass drew nothing else.
    std::optional<std::vector<PlacedImage>> imagesAlone() const {
        for (const Operation& operation : operations_) {
            if (!std::holds_alternative<SetFill>(operation) &&
                !std::holds_alternative<DrawImage>(operation)) {
                return std::nullopt;
            }
        }
        std::vector<PlacedImage> images;
        for (const RecordedImage& image : images_) images.push_back(image.placed);
        return images;
    }

    void replay() const {
        for (const Operation& operation : operations_) std::visit(Replay{images_}, operation);
    }

  private:
    // Holds a reference to images_, so the recording must outlive the replay.
    struct Replay {
        const std::vector<RecordedImage>& images;
        void operator()(const SetFill& o) const { o.color.setFill(); }
        void operator()(const FillRect& o) const { platform::fillRect(o.rect, o.operation); }
        void operator()(const FillRoundedRect& o) const {
            BezierPath::roundedRect(o.rect, o.xRadius, o.yRadius).fill();
        }
        void operator()(const DrawString& o) const {
            platform::drawString(o.text, o.rect, o.attributes);
        }
        void operator()(const DrawImage& o) const {
            const RecordedImage& recorded = images[o.index];
            recorded.image.drawInRect(recorded.placed.rect);
        }
    };

    AffineTransform userToDevice_;
    double scale_;
    std::vector<Operation> operations_;
    std::vector<RecordedImage> images_;
};

}  // namespace

Bitmap renderBitmap(const Canvas& canvas, const DrawingPass& draw) {
    RecordingGraphicsContext recording(canvas);
    {
        const CurrentGraphicsContext current(recording);
        draw();
    }
    if (const std::optional<std::vector<PlacedImage>> images = recording.imagesAlone()) {
        const BitmapExtent extent = bitmapExtent(canvas);
        return composeImages({extent.width, extent.height, canvas.scale, canvas.size.height},
                             *images);
    }
    return drawBitmap(canvas, [&] { recording.replay(); });
}

}  // namespace platform
