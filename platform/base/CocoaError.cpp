/*
 * Implements the Cocoa error category and its throwing helpers. Codes become std::error_code
 * values of one static category, errno values map onto a few file codes, and PlatformError carries
 * a detail string that describe() appends to the code's message. The overload without a detail
 * throws a plain std::system_error; only the overload with a detail throws PlatformError.
 */
#include "platform/base/CocoaError.h"

#include <cerrno>
#include <utility>

namespace platform {
namespace {

class CocoaErrorDomain final : public std::error_category {
  public:
    const char* name() const noexcept override { return "NSCocoaErrorDomain"; }

    std::string message(int code) const override {
        // Codes outside the enum, as in a std::error_code built by hand, fall past the switch to
        // the generic message.
        switch (static_cast<CocoaError>(code)) {
            case CocoaError::fileReadUnknown:
                return "The file could not be read.";
            case CocoaError::fileReadNoPermission:
                return "You do not have permission to read the file.";
            case CocoaError::fileReadCorruptFile:
                return "The file is corrupt.";
            case CocoaError::fileReadNoSuchFile:
                return "The file does not exist.";
            case CocoaError::fileReadTooLarge:
                return "The file is too large.";
            case CocoaError::propertyListReadCorrupt:
                return "The data is not valid JSON.";
        }
        return "Unknown error.";
    }
};

}  // namespace

// An empty detail is not passed as a what-argument, so what() matches a system_error made from the
// code alone.
PlatformError::PlatformError(std::error_code code, std::string detail)
    : std::system_error(detail.empty() ? std::system_error(code) : std::system_error(code, detail)),
      detail_(std::move(detail)) {}

PlatformError::PlatformError(const std::system_error& error)
    : PlatformError(error.code(), [&error] {
          const auto* platformError = dynamic_cast<const PlatformError*>(&error);
          return platformError != nullptr ? platformError->detail() : std::string();
      }()) {}

const std::error_category& cocoaErrorDomain() noexcept {
    // One function-local static gives every code the same category object, and error_code
    // comparison goes by that object's address.
    static const CocoaErrorDomain domain;
    return domain;
}

std::error_code make_error_code(CocoaError code) noexcept {
    return {static_cast<int>(code), cocoaErrorDomain()};
}

void throwCocoaError(CocoaError code) { throw std::system_error(make_error_code(code)); }

void throwCocoaError(CocoaError code, const std::string& detail) {
    throw PlatformError(make_error_code(code), detail);
}

// ENOTDIR counts as missing because a path through a non-directory names nothing; unlisted values
// such as EIO become fileReadUnknown.
CocoaError cocoaErrorFromErrno(int errorNumber) noexcept {
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
            return CocoaError::fileReadNoSuchFile;
        case EACCES:
        case EPERM:
            return CocoaError::fileReadNoPermission;
        case EFBIG:
            return CocoaError::fileReadTooLarge;
        default:
            return CocoaError::fileReadUnknown;
    }
}

void throwCocoaErrorFromErrno(int errorNumber) {
    throwCocoaError(cocoaErrorFromErrno(errorNumber));
}

void throwSystemError(int errorNumber) {
    throw std::system_error(errorNumber, std::generic_category());
}

void throwSystemError(std::errc error) { throw std::system_error(std::make_error_code(error)); }

std::string describe(const std::system_error& error) {
    std::string text = error.code().message();
    const auto* platformError = dynamic_cast<const PlatformError*>(&error);
    if (platformError != nullptr && !platformError->detail().empty()) {
        // The final period is dropped so the result stays one sentence: "The file is corrupt."
        // with detail "bad header" gives "The file is corrupt: bad header."
        if (text.ends_with('.')) text.pop_back();
        text += ": " + platformError->detail() + ".";
    }
    return text + " (" + error.code().category().name() + " error " +
           std::to_string(error.code().value()) + ")";
}

}  // namespace platform
