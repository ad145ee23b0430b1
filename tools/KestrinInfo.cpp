// kestrin-info [--why] INPUT: prints what the extensions read from a book package, as one JSON
// object; with --why, also why each field that took its default did so, on standard error.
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
#include "platform/hosting/CommandLine.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/json/JsonWriter.h"
#include "platform/localization/Bundle.h"
#include "platform/sandbox/Sandbox.h"

namespace {

constexpr std::string_view programName = "kestrin-info";
constexpr std::string_view usage = "[--why] INPUT";

constexpr std::string_view helpText =
    "Usage: kestrin-info [--why] INPUT\n"
    "Prints the title, author, cover size, page count and page label that the Kestrin previews\n"
    "read from the book package INPUT (a directory path or a file:// URI), as one JSON object.\n"
    "\n"
    "  --why      on standard error, say why each field that took its default did so\n"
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    bool why = false;
    const auto readOption = [&why](std::span<const std::string_view> options, std::size_t& index) {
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
    try {
        // Restricted like the extensions before the first byte of the package is read; it writes
        // only to its standard output.
        platform::enterSandbox(
            platform::SandboxAccess::forRequest(*url, platform::Bundle::mainResourceURL()));
        ReasonList reasons;
        const model::BookPreview book =
            why ? model::BookPreview::read(*url, reasons) : model::BookPreview::read(*url);
        std::cout << recordAsJson(book) << '\n';
        // On standard error, so that standard output stays one JSON object for scripts.
        for (const std::string& line : reasons.lines()) std::cerr << line << '\n';
        return 0;
    } catch (const std::system_error& error) {
        return platform::failWith(programName, input, error);
    }
}
