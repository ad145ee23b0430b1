// A program's side of the graphics module: drawing and PNG writing load it on first use.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"

namespace platform {
namespace {

const GraphicsModule& graphics() { return moduleTable<GraphicsModule>(); }

}  // namespace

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
