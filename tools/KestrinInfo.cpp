// kestrin-info [--why] [--timeout SECONDS] INPUT: prints what the extensions read from a book
// package, as one JSON object; with --why, also why each field that took its default did so, on
// standard error.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "model/BookPreview.h"
#include "model/ReadObserver.h"
#include "platform/base/CocoaError.h"
#include "platform/base/FileDescriptor.h"
#include "platform/hosting/CommandLine.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/hosting/TimeLimitedChild.h"
#include "platform/json/JsonWriter.h"
#include "platform/localization/Bundle.h"
#include "platform/sandbox/Sandbox.h"

namespace {

constexpr std::string_view programName = "kestrin-info";
constexpr std::string_view usage = "[--why] [--timeout SECONDS] INPUT";

constexpr std::string_view helpText =
    "Usage: kestrin-info [--why] [--timeout SECONDS] INPUT\n"
    "Prints the title, author, cover size, page count and page label that the Kestrin previews\n"
    "read from the book package INPUT (a directory path or a file:// URI), as one JSON object.\n"
    "\n"
    "  --why      on standard error, say why each field that took its default did so\n"
    "  --timeout SECONDS\n"
    "             the longest that reading the package may take (default 30, up to 86400);\n"
    "             then nothing is printed and the exit status is 1\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 the package could not be read, 2 wrong usage.\n";

std::string recordAsJson(const model::BookPreview& book) {
    platform::json::ObjectWriter out;
    out.string("title", book.title());
    out.string("author", book.author());
    if (book.cover()) {
        out.beginObject("cover");
        out.number("width", book.cover()->size().width);
        out.number("height", book.cover()->size().height);
        out.endObject();
    } else {
        out.null("cover");
    }
    out.integer("pages", book.pages());
    out.string("pageLabel", book.pageLabel());
    return out.finish();
}

std::string_view fieldName(model::RecordField field) {
    switch (field) {
        case model::RecordField::title:
            return "title";
        case model::RecordField::author:
            return "author";
        case model::RecordField::cover:
            return "cover";
        case model::RecordField::pages:
            return "pages";
    }
    return "";
}

class ReasonList final : public model::ReadObserver {
  public:
    void fieldDefaulted(model::RecordField field, std::string_view reason) override {
        lines_.push_back(std::string(fieldName(field)) + ": " + std::string(reason));
    }
    const std::vector<std::string>& lines() const noexcept { return lines_; }

  private:
    std::vector<std::string> lines_;
};

struct Request {
    platform::FileUrl document;
    bool why = false;
};

// Reads the package in a restricted process: it gets the JSON line into `record`, says on standard
// error why fields took their defaults, and returns the exit status.
int printRestricted(const Request& request, std::string_view input, int record) {
    // Nothing that a library prints reaches the caller's standard output.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    try {
        // Restricted like the extensions before the first byte of the package is read; it writes
        // only into `record` and its standard error.
        platform::enterSandbox(platform::SandboxAccess::forRequest(
            request.document, platform::Bundle::mainResourceURL()));
        ReasonList reasons;
        const model::BookPreview book = request.why
                                            ? model::BookPreview::read(request.document, reasons)
                                            : model::BookPreview::read(request.document);
        const std::string line = recordAsJson(book) + '\n';
        if (::write(record, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            throw std::system_error(errno, std::generic_category());
        }
        // On standard error, so that standard output stays one JSON object for scripts.
        for (const std::string& reason : reasons.lines()) std::cerr << reason << '\n';
        return platform::exitSuccess;
    } catch (const std::system_error& error) {
        return platform::failWith(programName, input, error);
    }
}

// Copies the record, from its start, to standard output; answers 0, or the error of reading it.
int printRecord(int record) {
    std::array<char, 64 * 1024> bytes{};
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(record, bytes.data(), bytes.size(), offset);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return count == 0 ? 0 : errno;
        offset += count;
        std::cout.write(bytes.data(), count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // What the caller left open is none of the reader's business.
    ::closefrom(STDERR_FILENO + 1);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    bool why = false;
    std::chrono::milliseconds limit = platform::defaultTimeLimit;
    const auto readOption = [&](std::span<const std::string_view> options, std::size_t& index) {
        if (options[index] == "--timeout") {
            const std::string_view option = options[index];
            limit = platform::timeLimit(option, platform::optionValue(options, index));
        } else if (options[index] == "--why") {
            why = true;
        } else {
            return false;
        }
        return true;
    };
    std::variant<std::vector<std::string_view>, platform::Information> parsed;
    try {
        parsed = platform::readCommandLine(arguments, readOption);
    } catch (const platform::UsageError& error) {
        return platform::reportUsageError(programName, error.what(), usage);
    }
    if (const auto* information = std::get_if<platform::Information>(&parsed)) {
        if (*information == platform::Information::help) {
            std::cout << helpText;
        } else {
            std::cout << programName << ' ' << KESTRIN_VERSION << '\n';
        }
        return platform::exitSuccess;
    }
    const auto& inputs = std::get<std::vector<std::string_view>>(parsed);
    if (inputs.size() != 1)
        return platform::reportUsageError(programName, "wants one INPUT", usage);

    const std::string_view input = inputs.front();
    if (input.empty())
        return platform::reportUsageError(programName, "INPUT must not be empty", usage);
    std::optional<platform::FileUrl> url;
    try {
        url = platform::documentURL(input);
    } catch (const platform::UsageError& error) {
        return platform::reportUsageError(programName, error.what(), usage);
    }
    const Request request{*url, why};
    platform::ChildEnd end;
    const platform::FileDescriptor record(::memfd_create("record", MFD_CLOEXEC));
    try {
        if (record.get() < 0) throw std::system_error(errno, std::generic_category());
        end = platform::runInChild(limit,
                                   [&] { return printRestricted(request, input, record.get()); });
    } catch (const std::system_error& error) {
        return platform::failWith(programName, input, error);
    }
    const bool read =
        end.way == platform::ChildEnd::Way::exited && end.value == platform::exitSuccess;
    // The record before the reasons, as standard output and error show them in a terminal.
    const int printError = read ? printRecord(record.get()) : 0;
    std::cout.flush();
    std::cerr << end.errorLines;
    if (end.way != platform::ChildEnd::Way::exited) {
        return platform::failWith(programName, input, platform::unfinishedError(end, limit));
    }
    if (end.value != platform::exitSuccess) return end.value;  // the child said why
    if (printError != 0) {
        return platform::failWith(programName, input,
                                  std::system_error(printError, std::generic_category()));
    }
    return platform::exitSuccess;
}
