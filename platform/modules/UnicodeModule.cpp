// The Unicode module's side: what the platform asks of ICU, as one table.
#include "platform/base/UnicodeText.h"
#include "platform/modules/ModuleTables.h"
#include "platform/unicode/IcuText.h"

extern "C" const platform::UnicodeModule kestrinUnicodeModule = {
    platform::nfcAvailable,
    platform::composedNfc,
    platform::icuTakesNoRoom,
    platform::formatDecimal,
};
