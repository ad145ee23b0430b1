/*
 * Runs a drawing pass on a Cairo surface: either a transparent raster at the canvas's scale,
 * returned as a Bitmap, or a PDF or SVG stream written to a file descriptor. Both paths go through
 * drawCanvas, which makes a CairoGraphicsContext over the surface current for the pass. Bitmap
 * pixels are checked and allocated before anything is drawn. Vector output reports a write failure
 * before any other Cairo failure.
 */
#include "platform/cairo/Rendering.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/base/UniqueCPtr.h"
#include "platform/base/WriteAll.h"
#include "platform/cairo/CairoGraphicsContext.h"
#include "platform/cairo/RasterSurface.h"
#include "platform/images/ImagePixels.h"

namespace platform {
namespace {

// The context is current only while draw runs; CurrentGraphicsContext restores the previous one on
// leaving the scope, also when draw throws, and before the cairo_t is destroyed.
void drawCanvas(cairo_surface_t* surface, const Canvas& canvas, const DrawingPass& draw) {
    const UniqueCPtr<cairo_t, cairo_destroy> cairo(cairo_create(surface));
    CairoGraphicsContext context(cairo.get(), canvas.size.height, canvas.appearance);
    const CurrentGraphicsContext current(context);
    draw();
}

// Where a vector surface sends its bytes; remembers the first failure.
struct StreamTarget {
    int fileDescriptor;
    int error = 0;
};

// After the first failed write no later chunk is written, so error keeps that first code; Cairo
// gets WRITE_ERROR for every chunk from then on.
cairo_status_t writeToTarget(void* closure, const unsigned char* data, unsigned int length) {
    auto* target = static_cast<StreamTarget*>(closure);
    if (target->error == 0) target->error = writeAll(target->fileDescriptor, data, length);
    return target->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Sizes are in points; the SVG unit is set to pt so that an SVG document's size reads in points,
// as a PDF's does.
CairoSurface vectorSurface(VectorFormat format, Size size, StreamTarget& target) {
    if (format == VectorFormat::pdf) {
        return CairoSurface(
            cairo_pdf_surface_create_for_stream(writeToTarget, &target, size.width, size.height));
    }
    CairoSurface surface(
        cairo_svg_surface_create_for_stream(writeToTarget, &target, size.width, size.height));
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
    return surface;
}

}  // namespace

Bitmap drawBitmap(const Canvas& canvas, const DrawingPass& draw) {
    const BitmapExtent extent = bitmapExtent(canvas);
    std::optional<ImagePixels> pixels = ImagePixels::transparent(extent.width, extent.height);
    if (!pixels) throwSystemError(std::errc::not_enough_memory);
    auto raster = std::make_shared<ImagePixels>(std::move(*pixels));
    // The surface holds its own share of the raster, so the pixels outlive it even if Bitmap takes
    // the raster first.
    const CairoSurface surface = rasterSurface(raster);
    if (!surface) throwSystemError(std::errc::not_enough_memory);
    // User units stay points: at scale 2 a 100-point side covers 200 pixels, matching
    // bitmapExtent.
    cairo_surface_set_device_scale(surface.get(), canvas.scale, canvas.scale);
    drawCanvas(surface.get(), canvas, draw);
    // Cairo may still hold pending drawing; flushing it puts every pixel in the raster before the
    // Bitmap takes it.
    cairo_surface_flush(surface.get());
    return Bitmap(std::move(raster));
}

void writeVector(VectorFormat format, const Canvas& canvas, const DrawingPass& draw,
                 int fileDescriptor) {
    StreamTarget target{fileDescriptor};
    const CairoSurface surface = vectorSurface(format, canvas.size, target);
    drawCanvas(surface.get(), canvas, draw);
    // Finishing writes the rest of the document through writeToTarget, so write errors are known
    // only after it.
    cairo_surface_finish(surface.get());
    // A failed write reports its own error code; any other failure of the surface is reported as
    // out of memory.
    if (target.error != 0) throwSystemError(target.error);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throwSystemError(std::errc::not_enough_memory);
    }
}

}  // namespace platform
