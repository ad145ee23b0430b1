// Text comparison as the platform's string type does it: exact, case-sensitive, but canonically
// equivalent forms (composed and decomposed) compare equal. Both texts are first put in Unicode's
// stream-safe format (a combining grapheme joiner after each 30 non-starters in a row), which
// bounds the work of ordering their marks: only where more than 30 combining marks follow each
// other do texts that differ in the order of marks beyond the 30th compare unequal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// One text to compare with many others. Its composed form is made once; another text costs a
// byte comparison, or one pass over its own length when it is already composed, and at most one
// normalisation otherwise, so looking a text up among many costs the length of all of them and
// never their count times the text's length.
class CanonicalText {
  public:
    // UTF-8.
    explicit CanonicalText(std::string_view text);

    // True when `other` (UTF-8) is canonically equivalent to the text.
    bool equals(std::string_view other);

    // How many texts, this one included, needed more than the quick check to reach their
    // composed form. Only the tests ask: it shows that each text is composed at most once.
    std::size_t normalizations() const noexcept { return normalizations_; }

  private:
    std::u16string composed(std::string_view text);

    std::size_t normalizations_ = 0;  // first: the constructor counts into it
    std::string text_;
    bool ascii_;
    std::u16string composed_;
};

// Both texts are UTF-8.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Whether text layout gives the code point no room of its own on a line: a combining mark, or a
// code point that Unicode asks to be ignored where unsupported (zero-width spaces and joiners,
// directional marks, variation selectors), which the shaper hides. The Hangul fillers are among
// those, but the shaper shows them, as blanks that take room.
bool takesNoRoom(char32_t codePoint);

}  // namespace platform
