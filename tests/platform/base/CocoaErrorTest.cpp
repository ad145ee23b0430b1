// The line a program prints for an error: the code's message, its detail where it has one, then
// the domain and code.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "support/TestRows.h"

namespace {

using platform::CocoaError;
using platform::describe;
using platform::PlatformError;

struct DescriptionCase {
    const char* name;
    PlatformError error;
    std::string line;
};

std::ostream& operator<<(std::ostream& out, const DescriptionCase& c) { return out << c.name; }

class DescriptionTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, DetailStandsBetweenMessageAndCode) {
    EXPECT_EQ(describe(GetParam().error), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorDescription, DescriptionTest,
    testing::Values(
        DescriptionCase{"CocoaCode",
                        PlatformError(make_error_code(CocoaError::fileReadCorruptFile)),
                        "The file is corrupt. (NSCocoaErrorDomain error 259)"},
        DescriptionCase{
            "CocoaDetail",
            PlatformError(make_error_code(CocoaError::propertyListReadCorrupt), "at offset 3"),
            "The data is not valid JSON: at offset 3. (NSCocoaErrorDomain error 3840)"},
        // A message without a full stop keeps its last character.
        DescriptionCase{
            "GenericDetail",
            PlatformError(std::make_error_code(std::errc::no_space_on_device), "writing the image"),
            "No space left on device: writing the image. (generic error 28)"},
        // Handed on from a reference to std::system_error, as a completion handler gets it.
        DescriptionCase{"HandedOn",
                        PlatformError(static_cast<const std::system_error&>(PlatformError(
                            make_error_code(CocoaError::fileReadUnknown), "it timed out"))),
                        "The file could not be read: it timed out. (NSCocoaErrorDomain error 256)"},
        DescriptionCase{"GenericCode",
                        PlatformError(std::make_error_code(std::errc::no_space_on_device)),
                        "No space left on device (generic error 28)"}),
    testing_support::rowName<DescriptionCase>);

TEST(ErrorDescription, PlainSystemErrorReadsAsItsCode) {
    EXPECT_EQ(describe(std::system_error(ENOSPC, std::generic_category())),
              "No space left on device (generic error 28)");
}

}  // namespace
