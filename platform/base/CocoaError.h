// Errors of the platform's file and JSON operations: a domain ("NSCocoaErrorDomain") and a code,
// thrown as std::system_error so callers can compare codes without knowing messages. They, and a
// failed call's errno, are thrown through helpers: the ones below, or one that a file keeps for an
// error it throws from several places (throwJsonError, throwSandboxError, throwCorruptFile,
// refuseChildOutput).
#pragma once

#include <string>
#include <system_error>

namespace platform {

enum class CocoaError : int {
    fileReadUnknown = 256,
    fileReadNoPermission = 257,
    fileReadCorruptFile = 259,
    fileReadNoSuchFile = 260,
    fileReadTooLarge = 263,
    propertyListReadCorrupt = 3840,  // what the JSON parser reports
};

const std::error_category& cocoaErrorDomain() noexcept;
std::error_code make_error_code(CocoaError code) noexcept;

// A std::system_error that keeps its detail (the JSON parser's message, the step that failed) as
// data beside the code, for describe(); its what() reads as a std::system_error's would. Made
// from any std::system_error, it keeps that error's detail when it has one, so that an error
// handed on by value (to a completion handler) loses nothing.
class PlatformError : public std::system_error {
  public:
    explicit PlatformError(std::error_code code, std::string detail = {});
    PlatformError(const std::system_error& error);  // NOLINT: converts implicitly on purpose

    const std::string& detail() const noexcept { return detail_; }

  private:
    std::string detail_;
};

// Throws the error with no information beyond its code.
[[noreturn]] void throwCocoaError(CocoaError code);
// Throws the error with a detail of the operation that failed (the JSON parser's message).
[[noreturn]] void throwCocoaError(CocoaError code, const std::string& detail);
// Maps an errno value of a failed file operation to the platform's file error.
CocoaError cocoaErrorFromErrno(int errorNumber) noexcept;
// Throws the platform's file error for the errno value of a failed file operation.
[[noreturn]] void throwCocoaErrorFromErrno(int errorNumber);

// Throws an error of the generic category: what a failed system call's errno value names.
[[noreturn]] void throwSystemError(int errorNumber);
[[noreturn]] void throwSystemError(std::errc error);

// "The file is corrupt. (NSCocoaErrorDomain error 259)", with the detail of a PlatformError that
// has one: "The data is not valid JSON: DETAIL. (NSCocoaErrorDomain error 3840)".
std::string describe(const std::system_error& error);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::CocoaError> : std::true_type {};
