// The package reader on large packages written in few bytes, so that a cost growing faster than
// the input (length times count) shows as a time-out: the input is that of fuzz-reader, in which
// "$*N*TEXT$." stands for N copies of TEXT (N of at most eight digits). A package grows to at most
// 2 MiB; copies beyond that are left out. That is enough for a cost of length times count to take
// minutes under the fuzz build's instrumentation, while a cost that only grows with the input
// stays within a second, which a deeply nested book of 16 MiB alone would not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ReaderPackage.h"

namespace {

constexpr std::size_t largest = std::size_t{2} << 20;
constexpr std::string_view open = "$*";
constexpr std::string_view close = "$.";

std::string expanded(std::string_view input) {
    std::string out;
    while (!input.empty()) {
        const std::size_t start = input.find(open);
        out += input.substr(0, start);
        if (start == std::string_view::npos) break;
        input.remove_prefix(start + open.size());
        const std::size_t star = input.find('*');
        const std::size_t end = input.find(close);
        const std::string_view count = input.substr(0, star);
        if (star == std::string_view::npos || end == std::string_view::npos || star > end ||
            count.empty() || count.size() > 8 ||
            count.find_first_not_of("0123456789") != std::string_view::npos) {
            out += open;
            continue;
        }
        const std::string_view text = input.substr(star + 1, end - star - 1);
        std::size_t copies = text.empty() ? 0 : std::stoul(std::string(count));
        for (; copies > 0 && out.size() + text.size() <= largest; --copies) {
            out += text;
        }
        input.remove_prefix(end + close.size());
    }
    return out.substr(0, largest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::readPackageOf(expanded(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
