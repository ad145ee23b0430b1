// A program's side of the graphics module: drawing loads it on first use.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"

namespace platform {
namespace {

const GraphicsModule& graphics() { return moduleTable<GraphicsModule>(); }

}  // namespace

Bitmap drawBitmap(const Canvas& canvas, const DrawingPass& draw) {
    return graphics().drawBitmap(canvas, draw);
}

void writeVector(VectorFormat format, const Canvas& canvas, const DrawingPass& draw,
                 int fileDescriptor) {
    graphics().writeVector(format, canvas, draw, fileDescriptor);
}

}  // namespace platform
