/*
 * Checks that NumberFormatter writes integers with each locale's digit grouping. It also checks
 * that C, POSIX, an empty name and an unknown name give plain digits, and that environment-style
 * names carrying an encoding or modifier still get their locale's grouping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/localization/NumberFormatter.h"

namespace {

TEST(NumberFormatter, GroupsDigitsAsTheLocaleWritesThem) {
    struct Case {
        const char* locale;
        std::int64_t number;
        const char* expected;
    };
    // French groups with U+202F, not an ASCII space. The int64 minimum is included because its
    // magnitude, 9223372036854775808, is one more than the largest int64.
    const Case cases[] = {
        {"en_US", 1234, "1,234"},
        {"en_US", 1234567, "1,234,567"},
        {"de_DE", 1234, "1.234"},
        {"de_DE", 1234567, "1.234.567"},
        {"fr_FR", 1234, "1\u202f234"},
        {"fr_FR", 1234567, "1\u202f234\u202f567"},
        {"C", 1234, "1234"},
        {"C", 1234567, "1234567"},
        // The names as the environment holds them.
        {"de_DE.UTF-8", 1234, "1.234"},
        {"de_DE@euro", 1234567, "1.234.567"},
        {"POSIX", 1234567, "1234567"},
        {"C.UTF-8", 1234567, "1234567"},
        {"", 1234567, "1234567"},
        {"not a locale", 1234567, "1234567"},
        {"C", -1234, "-1234"},
        {"C", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"en_US", 7, "7"},
        {"en_US", -1234, "-1,234"},
        {"en_US", std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh formatter. The streamed locale and number name the case that
        // failed.
        EXPECT_EQ(platform::NumberFormatter(c.locale).decimal(c.number), c.expected)
            << c.locale << " " << c.number;
    }
}

}  // namespace
