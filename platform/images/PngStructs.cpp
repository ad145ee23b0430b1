/*
 * Creates libpng's read and info structures with handlers that long-jump on error and ignore
 * warnings, and frees both together.
 */
#include "platform/images/PngStructs.h"

namespace platform {
namespace {

[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

PngStructs::PngStructs() noexcept
    : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning)) {
    // Without a read structure there is no info structure either, so valid() reports false.
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
}

PngStructs::~PngStructs() { png_destroy_read_struct(&png_, &info_, nullptr); }

}  // namespace platform
