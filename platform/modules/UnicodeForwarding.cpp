// A program's side of the Unicode module, and the graphics module's: loaded when non-ASCII text is
// compared or laid out, or a number written out.
#include "platform/base/LoadableModule.h"
#include "platform/base/UnicodeText.h"
#include "platform/modules/ModuleTables.h"
#include "platform/unicode/IcuText.h"

namespace platform {

bool nfcAvailable() { return moduleTable<UnicodeModule>().nfcAvailable(); }

ComposedText composedNfc(std::string_view text) {
    return moduleTable<UnicodeModule>().composedNfc(text);
}

bool icuTakesNoRoom(char32_t codePoint) {
    return moduleTable<UnicodeModule>().icuTakesNoRoom(codePoint);
}

std::string formatDecimal(const std::string& icuLocale, std::int64_t number) {
    return moduleTable<UnicodeModule>().formatDecimal(icuLocale, number);
}

}  // namespace platform
