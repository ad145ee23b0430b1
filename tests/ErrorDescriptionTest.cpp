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
using platform::PlatformError;

TEST(ErrorDescription, DetailStandsBetweenMessageAndCode) {
    struct Case {
        PlatformError error;
        std::string line;
    };
    const Case cases[] = {
        {PlatformError(make_error_code(CocoaError::fileReadCorruptFile)),
         "The file is corrupt. (NSCocoaErrorDomain error 259)"},
        {PlatformError(make_error_code(CocoaError::propertyListReadCorrupt), "at offset 3"),
         "The data is not valid JSON: at offset 3. (NSCocoaErrorDomain error 3840)"},
        // A message without a full stop keeps its last character.
        {PlatformError(std::make_error_code(std::errc::no_space_on_device), "writing the image"),
         "No space left on device: writing the image. (generic error 28)"},
        // Handed on from a reference to std::system_error, as a completion handler gets it.
        {PlatformError(static_cast<const std::system_error&>(
             PlatformError(make_error_code(CocoaError::fileReadUnknown), "it timed out"))),
         "The file could not be read: it timed out. (NSCocoaErrorDomain error 256)"},
        {PlatformError(std::make_error_code(std::errc::no_space_on_device)),
         "No space left on device (generic error 28)"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.error), c.line);
    EXPECT_EQ(describe(std::system_error(ENOSPC, std::generic_category())),
              "No space left on device (generic error 28)");
}

}  // namespace
