// The pixbuf module's side: gdk-pixbuf's loaders, as one table.
#include "platform/modules/ModuleTables.h"

extern "C" const platform::PixbufModule kestrinPixbufModule = {
    platform::decodeWithPixbufLoader,
    platform::decodePixbufLoaderRaster,
};
