// Reading the programs' command lines: options with a value in the next argument, numbers and
// sizes written in decimal. Every mistake throws UsageError with a line that says what is wrong.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/FileUrl.h"
#include "platform/drawing/Geometry.h"
#include "platform/images/PixelSize.h"

namespace platform {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The argument after the option at `index`, which moves on to it.
std::string_view optionValue(std::span<const std::string_view> arguments, std::size_t& index);

// What --help and --version ask for instead of a request.
enum class Information { help, version };

// How long reading a document may take unless --timeout says otherwise. File managers have no
// limit of their own and ask again for the same folder.
inline constexpr std::chrono::milliseconds defaultTimeLimit{30'000};

// The operands INPUT and OUTPUT that every program takes, as written, the document that INPUT
// names, and the --timeout and --scale that every program knows.
struct Operands {
    std::string_view input;
    FileUrl document;  // documentUrl(input)
    std::string_view output;
    std::chrono::milliseconds timeLimit = defaultTimeLimit;
    double scale = 1;  // pixels per point of a PNG
};

// Reads a program's own option at `index`, moving `index` on past its value; answers false for
// an option it does not know.
using OptionReader =
    std::function<bool(std::span<const std::string_view> arguments, std::size_t& index)>;

// Reads --timeout SECONDS at `index` into `limit`, moving `index` on past its value; answers false
// for any other option.
bool readTimeLimit(std::span<const std::string_view> arguments, std::size_t& index,
                   std::chrono::milliseconds& limit);

// Reads a command line: --help and --version, the options that `readOption` knows, and "--",
// after which every argument is an operand. Answers the operands in order.
std::variant<std::vector<std::string_view>, Information> readCommandLine(
    std::span<const std::string_view> arguments, const OptionReader& readOption);

// Reads an extension program's command line: readCommandLine with --timeout SECONDS and --scale S
// besides the options that `readOption` knows, and exactly two operands, neither empty, INPUT a
// path or a local file:// URI.
std::variant<Operands, Information> readArguments(std::span<const std::string_view> arguments,
                                                  const OptionReader& readOption);

// The document named by INPUT, a path or a local file:// URI, as a host hands it over: absolute
// and standardized, with its links as written.
FileUrl documentUrl(std::string_view input);

// The value of --timeout: seconds above 0 and up to a day, decimals allowed.
std::chrono::milliseconds timeLimit(std::string_view option, std::string_view text);

// A finite decimal number above 0, such as "256" or "1.5".
double positiveNumber(std::string_view option, std::string_view text);

// "WxH" of two such numbers, such as "300x400" or "198.5x300".
Size positiveSize(std::string_view option, std::string_view text);

// The pixels that `size` in points takes at `scale`. Throws UsageError saying that `image` (such
// as "the thumbnail") would be too large when a side is more than maxRasterSide pixels.
PixelSize rasterPixels(std::string_view image, Size size, double scale);

}  // namespace platform
