// The line a program prints for an error: the code's message, its detail where it has one, then
// the domain and code.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/base/CocoaError.h"

namespace {

using platform::CocoaError;
using platform::describe;

TEST(ErrorDescription, DetailStandsBetweenMessageAndCode) {
    struct Case {
        std::system_error error;
        std::string line;
    };
    const Case cases[] = {
        {std::system_error(make_error_code(CocoaError::fileReadCorruptFile)),
         "The file is corrupt. (NSCocoaErrorDomain error 259)"},
        {std::system_error(make_error_code(CocoaError::propertyListReadCorrupt), "at offset 3"),
         "The data is not valid JSON: at offset 3. (NSCocoaErrorDomain error 3840)"},
        // A message without a full stop keeps its last character.
        {std::system_error(ENOSPC, std::generic_category(), "writing the image"),
         "No space left on device: writing the image. (generic error 28)"},
        {std::system_error(ENOSPC, std::generic_category()),
         "No space left on device (generic error 28)"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.error), c.line);
}

}  // namespace
