// The package that the reader fuzzers read: the input holds the manifest, the book file, the
// preview cache file, the styles file and the cover file, in that order, separated by lines
// "--8<--"; a file without its part is missing. In the preview cache file, $bookHash and
// $stylesHash stand for the digests of the book and styles parts, so that page counts are reached.
// The package also holds links that stay inside, lead out or loop, a FIFO and a directory, for the
// manifest and the book to name. The reader returns a sound record, whose cover draws, or throws a
// file error.
#include "ReaderPackage.h"

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "model/BookPreview.h"
#include "model/ReadObserver.h"
#include "platform/base/CocoaError.h"
#include "platform/base/FileUrl.h"
#include "platform/cairo/Rendering.h"
#include "support/TemporaryDirectory.h"
#include "support/TextBytes.h"

namespace {

using platform::CocoaError;

constexpr std::string_view separator = "\n--8<--\n";
constexpr std::array<const char*, 5> partFiles = {
    "manifest.json", "book.json", ".kestrin-preview.json", "styles.css", "assets/cover"};
constexpr std::size_t bookPart = 1;
constexpr std::size_t cachePart = 2;
constexpr std::size_t stylesPart = 3;

void check(bool condition) {
    if (!condition) std::abort();
}

class Workspace {
  public:
    Workspace() : package_(directory_.path() / "Book.kbook") {
        directory_.write("Book.kbook/dir/file", "x");
        directory_.write("Book.kbookX/book.json", R"({"metadata": {"title": "Sibling"}})");
        directory_.write("Outside/book.json", R"({"metadata": {"title": "Outside"}})");
        directory_.write(
            "Outside/manifest.json",
            R"({"version": "1", "bookFile": "book.json", "stylesFile": "s", "assetsDir": "a"})");
        std::filesystem::create_directories(package_ / "assets");
        const std::pair<const char*, std::string> links[] = {
            {"link-in", "book.json"},
            {"link-out", "../Outside"},
            {"abs-out", (directory_.path() / "Outside/book.json").string()},
            {"loop", "loop"},
            {"sibling", "../Book.kbookX"},
            {"assets/up", ".."},
            {"assets/escape", "../../Outside/book.json"},
        };
        for (const auto& [name, target] : links)
            std::filesystem::create_symlink(target, package_ / name);
        if (::mkfifo((package_ / "fifo").c_str(), 0600) != 0) std::abort();
        std::filesystem::create_directory_symlink("Book.kbook", directory_.path() / "Alias.kbook");
    }

    // The package as the host hands it over: through a link, named after the link.
    platform::FileUrl url() const {
        return platform::FileUrl::fromPath((directory_.path() / "Alias.kbook").string());
    }

    void write(std::size_t part, const std::optional<std::string>& contents) const {
        const std::filesystem::path file = package_ / partFiles[part];
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        if (!contents) return;
        std::ofstream out(file, std::ios::binary);
        out.write(contents->data(), static_cast<std::streamsize>(contents->size()));
        if (!out) std::abort();
    }

  private:
    testing_support::TemporaryDirectory directory_;
    std::filesystem::path package_;
};

const Workspace& workspace() {
    static const Workspace instance;
    return instance;
}

std::array<std::optional<std::string>, partFiles.size()> split(std::string_view input) {
    std::array<std::optional<std::string>, partFiles.size()> parts;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const std::size_t end = input.find(separator);
        parts[index] = std::string(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + separator.size());
    }
    return parts;
}

std::string digestOf(const std::optional<std::string>& part) {
    return testing_support::digestOf(part ? std::string_view(*part) : std::string_view());
}

class IgnoredReasons final : public model::ReadObserver {
  public:
    void fieldDefaulted(model::RecordField, std::string_view reason) override {
        check(!reason.empty());
    }
};

bool isFileError(const std::system_error& error) {
    if (error.code().category() != platform::cocoaErrorDomain()) return false;
    switch (static_cast<CocoaError>(error.code().value())) {
        case CocoaError::fileReadUnknown:
        case CocoaError::fileReadNoPermission:
        case CocoaError::fileReadCorruptFile:
        case CocoaError::fileReadNoSuchFile:
        case CocoaError::fileReadTooLarge:
        case CocoaError::propertyListReadCorrupt:
            return true;
    }
    return false;
}

}  // namespace

namespace fuzzing {

void readPackageOf(std::string_view input) {
    auto parts = split(input);
    if (parts[cachePart]) {
        const std::string withBook =
            testing_support::replacedAll(*parts[cachePart], "$bookHash", digestOf(parts[bookPart]));
        parts[cachePart] =
            testing_support::replacedAll(withBook, "$stylesHash", digestOf(parts[stylesPart]));
    }
    const Workspace& package = workspace();
    for (std::size_t index = 0; index < parts.size(); ++index) package.write(index, parts[index]);

    IgnoredReasons reasons;
    try {
        const model::BookPreview book = model::BookPreview::read(package.url(), reasons);
        check(!book.title().empty());
        check(!book.pages() || *book.pages() >= 1);
        if (const std::optional<platform::Image>& cover = book.cover()) {
            check(cover->size().width > 0 && cover->size().height > 0);
            // A cover may keep its bytes and decode them only when drawn.
            platform::drawBitmap({{32, 32}}, [&] { cover->drawInRect({0, 0, 32, 32}); });
        }
    } catch (const std::system_error& error) {
        check(isFileError(error));
    }
}

}  // namespace fuzzing
