// What ICU does for the platform layer. The programs load it as a module, only when non-ASCII text
// is compared, text beyond the Latin letters laid out, or a number written out in a locale other
// than C.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The functions below are defined in IcuText.cpp, in the Unicode module; the programs and the
// graphics and text modules link the forwarders in modules/UnicodeForwarding.cpp instead, which
// load that module.

struct ComposedText {
    std::u16string text;
    bool normalized = false;  // more than the quick check was needed
};

// Whether ICU has its normalization data; without it texts are equal only byte for byte.
bool nfcAvailable();

// The UTF-8 text in Unicode's stream-safe format and then Normalization Form C, as UTF-16;
// ill-formed UTF-8 becomes U+FFFD. Without ICU's data, the text as it is.
ComposedText composedNfc(std::string_view text);

// takesNoRoom() of base/UnicodeText.h, asked of ICU's character properties.
bool icuTakesNoRoom(char32_t codePoint);

// The integer as the ICU locale writes it (digits, minus sign, grouping); plain digits when ICU
// cannot format it.
std::string formatDecimal(const std::string& icuLocale, std::int64_t number);

}  // namespace platform
