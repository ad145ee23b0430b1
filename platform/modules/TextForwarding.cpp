// A program's side of the text module, and the graphics module's: loaded when text is first drawn,
// or when a program starts loading the fonts ahead of drawing.
#include "platform/base/LoadableModule.h"
#include "platform/modules/ModuleTables.h"
#include "platform/text/FontLoading.h"

namespace platform {

void drawText(cairo_t* cairo, std::string_view text, const Rect& rect,
              const TextAttributes& attributes, const RgbaColor& color) {
    moduleTable<TextModule>().drawText(cairo, text, rect, attributes, color);
}

void startLoadingFonts() { moduleTable<TextModule>().startLoadingFonts(); }

}  // namespace platform
