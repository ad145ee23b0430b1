/*
 * Checks that NumberFormatter::decimal groups the digits of 64-bit integers as the named locale
 * writes them. That means commas for en_US, dots for de_DE, narrow no-break spaces (U+202F) for
 * fr_FR, and none for C, POSIX, empty or unknown names. Each row builds a new formatter from a
 * locale name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "platform/localization/NumberFormatter.h"
#include "support/TestRows.h"

namespace {

// name becomes the gtest name. locale is passed to the constructor as written, including codeset
// and modifier suffixes.
struct GroupingCase {
    const char* name;
    const char* locale;
    std::int64_t number;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const GroupingCase& c) { return out << c.name; }

class GroupingTest : public testing::TestWithParam<GroupingCase> {};

TEST_P(GroupingTest, GroupsDigitsAsTheLocaleWritesThem) {
    const GroupingCase& c = GetParam();
    EXPECT_EQ(platform::NumberFormatter(c.locale).decimal(c.number), c.expected);
}

// The int64 minimum cannot be negated within int64, so its rows check that the sign and all 19
// digits come out. For en_US they are grouped as 9 and six groups of three. en_US 7 gets no
// separator.
INSTANTIATE_TEST_SUITE_P(
    NumberFormatter, GroupingTest,
    testing::Values(GroupingCase{"en_US_1234", "en_US", 1234, "1,234"},
                    GroupingCase{"en_US_1234567", "en_US", 1234567, "1,234,567"},
                    GroupingCase{"de_DE_1234", "de_DE", 1234, "1.234"},
                    GroupingCase{"de_DE_1234567", "de_DE", 1234567, "1.234.567"},
                    GroupingCase{"fr_FR_1234", "fr_FR", 1234, "1\u202f234"},
                    GroupingCase{"fr_FR_1234567", "fr_FR", 1234567, "1\u202f234\u202f567"},
                    GroupingCase{"C_1234", "C", 1234, "1234"},
                    GroupingCase{"C_1234567", "C", 1234567, "1234567"},
                    // The names as the environment holds them.
                    GroupingCase{"de_DE_UTF_8_1234", "de_DE.UTF-8", 1234, "1.234"},
                    GroupingCase{"de_DE_euro_1234567", "de_DE@euro", 1234567, "1.234.567"},
                    GroupingCase{"POSIX_1234567", "POSIX", 1234567, "1234567"},
                    GroupingCase{"C_UTF_8_1234567", "C.UTF-8", 1234567, "1234567"},
                    GroupingCase{"Empty_1234567", "", 1234567, "1234567"},
                    GroupingCase{"Unknown_1234567", "not a locale", 1234567, "1234567"},
                    GroupingCase{"C_Minus1234", "C", -1234, "-1234"},
                    GroupingCase{"C_Min", "C", std::numeric_limits<std::int64_t>::min(),
                                 "-9223372036854775808"},
                    GroupingCase{"en_US_7", "en_US", 7, "7"},
                    GroupingCase{"en_US_Minus1234", "en_US", -1234, "-1,234"},
                    GroupingCase{"en_US_Min", "en_US", std::numeric_limits<std::int64_t>::min(),
                                 "-9,223,372,036,854,775,808"}),
    testing_support::rowName<GroupingCase>);

}  // namespace
