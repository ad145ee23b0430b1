// The raster module's side: composing a canvas of images, as one table.
#include "platform/modules/ModuleTables.h"

extern "C" const platform::RasterModule kestrinRasterModule = {
    platform::composeImages,
};
