// Reading the programs' command lines: options with a value in the next argument, numbers and
// sizes written in decimal. Every mistake throws UsageError with a line that says what is wrong.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/FileUrl.h"
#include "platform/Geometry.h"

namespace platform {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The argument after the option at `index`, which moves on to it.
std::string_view optionValue(std::span<const std::string_view> arguments, std::size_t& index);

// Checks the operands INPUT and OUTPUT that every program takes: exactly two, neither empty,
// INPUT a path or a local file:// URI.
void checkInputAndOutput(std::span<const std::string_view> operands);

// The document named by INPUT, a path or a local file:// URI.
FileUrl documentURL(std::string_view input);

// A finite decimal number above 0, such as "256" or "1.5".
double positiveNumber(std::string_view option, std::string_view text);

// "WxH" of two such numbers, such as "300x400" or "198.5x300".
Size positiveSize(std::string_view option, std::string_view text);

}  // namespace platform
