// A program's side of the images module, and the graphics module's: loaded when an image is first
// decoded or drawn, or a PNG written.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"

namespace platform {
namespace {

const ImagesModule& images() { return moduleTable<ImagesModule>(); }

}  // namespace

std::optional<Image> decodeImage(ByteBuffer bytes) {
    return images().decodeImage(std::move(bytes));
}

std::optional<Image> decodeImage(std::span<const std::byte> bytes) {
    return images().decodeImageCopying(bytes);
}

std::optional<Bitmap> rasterForDrawing(const ImageContents& contents,
                                       std::optional<PixelSize> target) {
    return images().rasterForDrawing(contents, target);
}

void writePng(const Bitmap& bitmap, int fileDescriptor) {
    images().writePng(bitmap, fileDescriptor);
}

}  // namespace platform
