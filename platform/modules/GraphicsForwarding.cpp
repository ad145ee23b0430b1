// A program's side of the graphics module: image decoding and drawing load it on first use.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"

namespace platform {
namespace {

const GraphicsModule& graphics() { return moduleTable<GraphicsModule>(); }

}  // namespace

std::optional<Image> Image::decode(ByteBuffer bytes) {
    return graphics().decodeImage(std::move(bytes));
}

std::optional<Image> Image::decode(std::span<const std::byte> bytes) {
    return graphics().decodeImageCopying(bytes);
}

Bitmap drawBitmap(const Canvas& canvas, const DrawingPass& draw) {
    return graphics().drawBitmap(canvas, draw);
}

void writePng(const Bitmap& bitmap, int fileDescriptor) {
    graphics().writePng(bitmap, fileDescriptor);
}

void writeVector(VectorFormat format, const Canvas& canvas, const DrawingPass& draw,
                 int fileDescriptor) {
    graphics().writeVector(format, canvas, draw, fileDescriptor);
}

}  // namespace platform
