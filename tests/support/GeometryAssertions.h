// Rectangles computed with fractions (0.1 of a width, a width divided by 11) differ from their
// written-out values in the last bits; compare them as equal within a few units of rounding.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/drawing/Geometry.h"
#include "support/RecordingGraphicsContext.h"

namespace testing_support {

inline bool nearlyEqual(double a, double b) {
    return a == b || std::abs(a - b) <= 1e-12 * std::max({1.0, std::abs(a), std::abs(b)});
}

inline ::testing::AssertionResult rectsNearlyEqual(const platform::Rect& actual,
                                                   const platform::Rect& expected) {
    if (nearlyEqual(actual.x, expected.x) && nearlyEqual(actual.y, expected.y) &&
        nearlyEqual(actual.width, expected.width) && nearlyEqual(actual.height, expected.height)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

}  // namespace testing_support
