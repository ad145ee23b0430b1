#include "platform/cairo/FontLoading.h"

#include <pango/pangocairo.h>

namespace platform {

// Pango's font map is made for each thread on first use, and it loads fontconfig's configuration
// on a thread of its own from that moment; text drawing on this thread then takes the same map.
void startLoadingFonts() { pango_cairo_font_map_get_default(); }

}  // namespace platform
