// kestrin-info [--why] [--timeout SECONDS] INPUT: prints what the extensions read from a book
// package, as one JSON object; with --why, also why each field that took its default did so, on
// standard error.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "model/BookPreview.h"
#include "model/PackageLimits.h"
#include "model/ReadObserver.h"
#include "platform/base/CocoaError.h"
#include "platform/base/FileDescriptor.h"
#include "platform/base/LoadableModule.h"
#include "platform/hosting/CommandLine.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/hosting/SealedFile.h"
#include "platform/hosting/TimeLimitedChild.h"
#include "platform/json/JsonWriter.h"
#include "platform/localization/Bundle.h"
#include "platform/sandbox/Sandbox.h"

namespace {

constexpr std::string_view programName = "kestrin-info";
constexpr std::string_view usage = "[--why] [--timeout SECONDS] INPUT";

constexpr std::string_view helpText =
    "Prints the title, author, cover size, page count and page label that the Kestrin previews\n"
    "read from the book package INPUT (a directory path or a file:// URI), as one JSON object.\n"
    "\n"
    "  --why      on standard error, say why each field that took its default did so\n"
    "  --timeout SECONDS\n"
    "             the longest that reading the package may take (default 30, up to 86400);\n"
    "             then nothing is printed and the exit status is 1\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr std::string_view exitStatusHelp =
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
    // The reader hashes a large book on a thread of its own, which allocates little: sharing the
    // one heap spares it a heap of its own, whose first pages would cost faults and memory.
    ::mallopt(M_ARENA_MAX, 1);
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
            platform::throwSystemError(errno);
        }
        // On standard error, so that standard output stays one JSON object for scripts.
        for (const std::string& reason : reasons.lines()) std::cerr << reason << '\n';
        return platform::exitSuccess;
    } catch (const std::system_error& error) {
        return platform::failWith(programName, input, error);
    } catch (const platform::ModuleError& error) {
        return platform::failWith(programName, error);
    }
}

// The most a record can take: the title and the author, from the manifest and the book file, each
// byte written as at most six (a control character as \u00XX), and room for the rest of the line.
constexpr std::uint64_t largestRecord =
    6 * static_cast<std::uint64_t>(model::limits::manifest + model::limits::bookFile) + 4096;

// Prints the record as the child wrote it, once sealed, within its limit and one JSON object on a
// line. Throws PlatformError, printing nothing, when it is not.
void printCheckedRecord(int record) {
    constexpr const char* recordMade = "the record made";
    const platform::SealedFile file(record, largestRecord, recordMade);
    const std::string_view text = file.text();
    if (!text.starts_with('{') || !text.ends_with("}\n")) {
        platform::refuseChildOutput(recordMade, "is not a JSON object");
    }
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // What the caller left open is none of the reader's business.
    ::closefrom(STDERR_FILENO + 1);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    bool why = false;
    std::chrono::milliseconds limit = platform::defaultTimeLimit;
    const auto readOption = [&](std::span<const std::string_view> options, std::size_t& index) {
        if (platform::readTimeLimit(options, index, limit)) return true;
        if (options[index] != "--why") return false;
        why = true;
        return true;
    };
    std::variant<std::vector<std::string_view>, platform::Information> parsed;
    try {
        parsed = platform::readCommandLine(arguments, readOption);
    } catch (const platform::UsageError& error) {
        return platform::reportUsageError(programName, error.what(), usage);
    }
    if (const auto* information = std::get_if<platform::Information>(&parsed)) {
        return platform::showInformation(*information, programName, KESTRIN_VERSION, usage,
                                         helpText, exitStatusHelp);
    }
    const auto& inputs = std::get<std::vector<std::string_view>>(parsed);
    if (inputs.size() != 1)
        return platform::reportUsageError(programName, "wants one INPUT", usage);

    const std::string_view input = inputs.front();
    if (input.empty())
        return platform::reportUsageError(programName, "INPUT must not be empty", usage);
    std::optional<platform::FileUrl> url;
    try {
        url = platform::documentUrl(input);
    } catch (const platform::UsageError& error) {
        return platform::reportUsageError(programName, error.what(), usage);
    }
    const Request request{*url, why};
    platform::ChildEnd end;
    const platform::FileDescriptor record(
        ::memfd_create("record", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    try {
        if (record.get() < 0) platform::throwSystemError(errno);
        end = platform::runInChild(limit,
                                   [&] { return printRestricted(request, input, record.get()); });
    } catch (const std::system_error& error) {
        return platform::failWith(programName, input, error);
    }
    const bool read =
        end.way == platform::ChildEnd::Way::exited && end.value == platform::exitSuccess;
    std::optional<platform::PlatformError> refused;
    if (read) {
        try {
            // The record before the reasons, as standard output and error show them in a terminal.
            printCheckedRecord(record.get());
        } catch (const std::system_error& error) {
            refused.emplace(error);
        }
    }
    std::cout.flush();
    std::cerr << end.errorLines;
    if (end.way != platform::ChildEnd::Way::exited) {
        return platform::failWith(programName, input, platform::unfinishedError(end, limit));
    }
    if (end.value != platform::exitSuccess) return end.value;  // the child said why
    if (refused) return platform::failWith(programName, input, *refused);
    return platform::exitSuccess;
}
