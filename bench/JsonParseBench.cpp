// json-parse-bench BOOK [RUNS]: times parseKeeping of a book file, and parseKeepingInPlace as the
// reader calls it, next to SHA-256 of the same bytes, and reports the peak memory the parse adds
// beyond the file's buffer. json-parse-bench --number-heavy OUT: writes a 64 MiB book whose bulk is
// numbers, the parser's slowest kind of content.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ByteBuffer.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileUrl.h"
#include "platform/digest/Sha256.h"
#include "platform/json/Json.h"

namespace {

constexpr std::int64_t bookLimit = 64 * 1024 * 1024;

double peakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The median time of `work`, each run after an untimed `prepare`.
template <typename Work, typename Prepare>
double medianMs(int runs, Work work, Prepare prepare) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Work>
double medianMs(int runs, Work work) {
    return medianMs(runs, work, [] {});
}

std::string numberHeavyBook() {
    std::string book =
        R"({"metadata": {"title": "Tide Tables", "authorName": "Harbour Office"}, "assets": [)";
    for (int i = 0; i < 1000; ++i) {
        book += (i == 0 ? "" : ", ") + std::string(R"({"id": "asset-)") + std::to_string(i) +
                R"(", "filename": "images/chart.png"})";
    }
    book += R"(], "measurements": [)";
    const std::string closing = "]}\n";
    char row[512];
    for (long i = 0;; ++i) {
        const int length = std::snprintf(
            row, sizeof row,
            "%s[%ld, %ld, %.3f, -%ld, %.6e, %d, 0.%03ld, %ld, true, null, -%.2f, %ld]",
            i == 0 ? "" : ",\n", i, i * 37 % 100000, i * 0.125, i % 977, i * 1.5e-7,
            static_cast<int>(i % 2), i % 1000, i * 7919, (i % 500) * 0.25, 1'000'000'000'000L + i);
        if (book.size() + static_cast<std::size_t>(length) + closing.size() > bookLimit) break;
        book.append(row, static_cast<std::size_t>(length));
    }
    return book + closing;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--number-heavy") {
        std::ofstream(std::string(args[1]), std::ios::binary) << numberHeavyBook();
        return 0;
    }
    if (args.empty() || args.size() > 2 || args[0].starts_with("--")) {
        std::cerr << "usage: json-parse-bench BOOK [RUNS] | json-parse-bench --number-heavy OUT\n";
        return 2;
    }
    const int runs = args.size() == 2 ? std::max(1, std::stoi(std::string(args[1]))) : 11;

    const platform::ByteBuffer book =
        platform::readFile(platform::FileUrl::fromPath(args[0]), bookLimit);
    const double bufferRss = peakRssMiB();
    static constexpr std::array<std::string_view, 2> neededKeys{"metadata", "assets"};
    const double parseMs = medianMs(runs, [&] { platform::json::parseKeeping(book, neededKeys); });
    const double extraRss = peakRssMiB() - bufferRss;
    const double hashMs = medianMs(runs, [&] { platform::sha256(book.bytes()); });
    // In place overwrites the text, so each run parses a fresh copy, made before it is timed.
    platform::ByteBuffer copy;
    const double inPlaceMs = medianMs(
        runs, [&] { platform::json::parseKeepingInPlace(std::move(copy), neededKeys); },
        [&] {
            copy = platform::ByteBuffer(book.size());
            std::copy_n(book.data(), book.size(), copy.data());
            copy.setSize(book.size());
        });

    std::printf(
        "%s: %.1f MiB, parseKeeping %.1f ms (%.0f MB/s), in place %.1f ms, SHA-256 %.1f ms, "
        "ratio %.2f; peak RSS %.1f MiB with the buffer, parse adds %.1f MiB\n",
        std::string(args[0]).c_str(), static_cast<double>(book.size()) / 1048576.0, parseMs,
        static_cast<double>(book.size()) / parseMs / 1000.0, inPlaceMs, hashMs, parseMs / hashMs,
        bufferRss + extraRss, extraRss);
    return 0;
}
