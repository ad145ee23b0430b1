// The graphics module's side: the platform's drawing, as one table.
#include "platform/modules/ModuleTables.h"

extern "C" const platform::GraphicsModule kestrinGraphicsModule = {
    platform::drawBitmap,
    platform::writeVector,
};
