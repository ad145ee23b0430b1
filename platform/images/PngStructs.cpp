#include "platform/images/PngStructs.h"

namespace platform {
namespace {

[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

PngStructs::PngStructs(PngDirection direction) noexcept
    : direction_(direction),
      png_(direction == PngDirection::read
               ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning)
               : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
}

PngStructs::~PngStructs() {
    if (direction_ == PngDirection::read) {
        png_destroy_read_struct(&png_, &info_, nullptr);
    } else {
        png_destroy_write_struct(&png_, &info_);
    }
}

}  // namespace platform
