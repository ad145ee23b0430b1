// The text module's side: string drawing and font loading, as one table.
#include "platform/modules/ModuleTables.h"
#include "platform/text/FontLoading.h"

extern "C" const platform::TextModule kestrinTextModule = {
    platform::drawText,
    platform::startLoadingFonts,
};
