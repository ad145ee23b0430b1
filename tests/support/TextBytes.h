// Bytes the tests compare as text: a buffer read, the digest a preview cache stores for a text,
// and a preview cache made from a template.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/ByteBuffer.h"

namespace testing_support {

std::string text(const platform::ByteBuffer& buffer);
// The book file's or styles file's digest, as a preview cache holds it.
std::string digestOf(std::string_view bytes);
// `text` with every `placeholder` replaced by `value`, in one pass however many there are (fuzz
// input may hold millions).
std::string replacedAll(std::string_view text, std::string_view placeholder,
                        std::string_view value);

}  // namespace testing_support
