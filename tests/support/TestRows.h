// Tables of cases: each row of a parameterised test carries its own `name`, which gtest shows as
// the test's name, so that a failure names its row.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace testing_support {

// The name generator of INSTANTIATE_TEST_SUITE_P for rows with a `name` member.
template <class Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
    return std::string(info.param.name);
}

// The same for a table combined from others (testing::Combine), whose rows are tuples: their
// names one after another.
template <class Rows>
std::string rowNames(const testing::TestParamInfo<Rows>& info) {
    return std::apply([](const auto&... rows) { return (std::string(rows.name) + ...); },
                      info.param);
}

}  // namespace testing_support
