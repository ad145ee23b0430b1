/*
 * Parses command lines in two layers. readCommandLine walks the arguments, returning at --help or
 * --version and handing each option to an OptionReader, which may take its value through
 * optionValue. readArguments wraps the caller's reader with --timeout and --scale, then requires
 * exactly two non-empty operands. Numbers are accepted only in fixed decimal form and above zero.
 * Every error is a UsageError that names the option and the text it got.
 */
#include "platform/hosting/CommandLine.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/cairo/Rendering.h"
#include "platform/images/Bitmap.h"

namespace platform {
namespace {

[[noreturn]] void throwUsageError(std::string_view option, std::string_view text,
                                  std::string_view expected) {
    // Builds lines such as "option --scale wants a number above 0, not 'x'".
    throw UsageError("option " + std::string(option) + " wants " + std::string(expected) +
                     ", not '" + std::string(text) + "'");
}

// A day: longer than any reading takes, short enough to count in milliseconds.
constexpr double maxTimeLimitSeconds = 86400;

}  // namespace

std::chrono::milliseconds timeLimit(std::string_view option, std::string_view text) {
    const double seconds = positiveNumber(option, text);
    if (seconds > maxTimeLimitSeconds)
        throwUsageError(option, text, "a number of seconds up to 86400");
    // Rounds up to whole milliseconds, so 0.0001 seconds gives 1 ms rather than no time, and 86400
    // gives 86,400,000 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

bool readTimeLimit(std::span<const std::string_view> arguments, std::size_t& index,
                   std::chrono::milliseconds& limit) {
    const std::string_view option = arguments[index];
    // Any other option returns false with index unchanged, so the caller can try its own options.
    if (option != "--timeout") return false;
    limit = timeLimit(option, optionValue(arguments, index));
    return true;
}

std::string_view optionValue(std::span<const std::string_view> arguments, std::size_t& index) {
    // An option given as the last argument has no value; index moves only when a value exists.
    if (index + 1 >= arguments.size()) {
        throw UsageError("option " + std::string(arguments[index]) + " needs a value");
    }
    return arguments[++index];
}

double positiveNumber(std::string_view option, std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent, so "1e3" stops early and fails the whole-text check. A
    // leading '+' is refused by from_chars. Infinity and NaN may parse but then fail isfinite.
    const auto [next, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || next != end || !std::isfinite(value) || value <= 0) {
        throwUsageError(option, text, "a number above 0");
    }
    return value;
}

Size positiveSize(std::string_view option, std::string_view text) {
    // Splits at the first 'x', so "300x400" gives 300 and 400, while "1x2x3" fails because "2x3"
    // is not a number.
    const std::size_t separator = text.find('x');
    if (separator == std::string_view::npos) throwUsageError(option, text, "a size WxH");
    return {positiveNumber(option, text.substr(0, separator)),
            positiveNumber(option, text.substr(separator + 1))};
}

PixelSize rasterPixels(std::string_view image, Size size, double scale) {
    const std::optional<int> width = pixelExtent(size.width, scale);
    const std::optional<int> height = pixelExtent(size.height, scale);
    // A side that pixelExtent cannot give counts as too large, as does any side above
    // maxRasterSide.
    if (!width || *width > maxRasterSide || !height || *height > maxRasterSide) {
        throw UsageError(std::string(image) + " would be more than " +
                         std::to_string(maxRasterSide) + " pixels wide or high");
    }
    return {*width, *height};
}

std::variant<std::vector<std::string_view>, Information> readCommandLine(
    std::span<const std::string_view> arguments, const OptionReader& readOption) {
    std::vector<std::string_view> operands;
    // The index is shared with readOption, which moves it past any value it takes.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (argument == "--help") return Information::help;
        if (argument == "--version") return Information::version;
        // Everything after "--" becomes an operand unchecked, even "--help".
        if (argument == "--") {
            operands.insert(operands.end(),
                            arguments.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                            arguments.end());
            break;
        }
        // A lone "-" counts as an operand, not an option.
        if (argument.size() > 1 && argument.front() == '-') {
            if (!readOption(arguments, index))
                throw UsageError("unknown option " + std::string(argument));
        } else {
            operands.push_back(argument);
        }
    }
    return operands;
}

std::variant<Operands, Information> readArguments(std::span<const std::string_view> arguments,
                                                  const OptionReader& readOption) {
    std::chrono::milliseconds limit = defaultTimeLimit;
    double scale = 1;
    const auto readProgramOption = [&](std::span<const std::string_view> options,
                                       std::size_t& index) {
        const std::string_view option = options[index];
        if (readTimeLimit(options, index, limit)) return true;
        if (option != "--scale") return readOption(options, index);
        scale = positiveNumber(option, optionValue(options, index));
        return true;
    };
    auto parsed = readCommandLine(arguments, readProgramOption);
    // Help or version is answered even when the operands are missing.
    if (const auto* information = std::get_if<Information>(&parsed)) return *information;
    const auto& operands = std::get<std::vector<std::string_view>>(parsed);
    if (operands.size() != 2) throw UsageError("wants an INPUT and an OUTPUT");
    if (operands[0].empty() || operands[1].empty())
        throw UsageError("INPUT and OUTPUT must not be empty");
    // The document is resolved here, so a bad INPUT is a usage error before any file is touched.
    return Operands{operands[0], documentUrl(operands[0]), operands[1], limit, scale};
}

FileUrl documentUrl(std::string_view input) {
    const std::optional<FileUrl> url = FileUrl::fromPathOrUri(input);
    if (!url) throw UsageError("INPUT must be a path or a file:// URI of this computer");
    // What a host hands over: ".", ".." and trailing "/." do not decide the package's name.
    // Links stay as written, so ".." after a link goes back to where the link is.
    return url->standardized();
}

}  // namespace platform
