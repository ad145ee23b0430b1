// Bytes the tests compare as text: a buffer read, and the digest a preview cache stores for a text.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/ByteBuffer.h"

namespace testing_support {

std::string text(const platform::ByteBuffer& buffer);
// The book file's or styles file's digest, as a preview cache holds it.
std::string digestOf(std::string_view bytes);

}  // namespace testing_support
