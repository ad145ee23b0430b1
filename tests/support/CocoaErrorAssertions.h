// Compares the error code of what a statement throws, not its message.
#pragma once

#include <gtest/gtest.h>

#include <system_error>

#include "platform/base/CocoaError.h"

// Passes only if the statement throws a std::system_error whose code equals
// make_error_code(expectedCode), found through argument-dependent lookup; error.what() is shown
// only as context. If the statement returns normally, a failure is added, and an exception of any
// other type leaves the macro uncaught.
#define EXPECT_COCOA_ERROR(statement, expectedCode)                                 \
    do {                                                                            \
        try {                                                                       \
            statement;                                                              \
            ADD_FAILURE() << #statement " threw nothing";                           \
        } catch (const std::system_error& error) {                                  \
            EXPECT_EQ(error.code(), make_error_code(expectedCode)) << error.what(); \
        }                                                                           \
    } while (false)
