// Writes a sound book package, so that each test, fuzz target and benchmark states only what
// differs from one: change a field, or ask for a link, FIFO, directory or nothing in place of an
// entry, then write it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TemporaryDirectory.h"

namespace testing_support {

// A 2 x 3 pixel PNG.
std::string smallPng();

class BookPackageBuilder {
  public:
    // The package directory's name inside the temporary directory.
    std::string name = "Book.kbook";

    std::string manifest =
        R"({"version": "1", "bookFile": "book.json", "stylesFile": "styles.css", "assetsDir": "assets"})";

    std::string bookFile = "book.json";
    std::string book = R"({"metadata": {"title": "The Book", "authorName": "A. Writer",
        "coverImageAssetId": "cover"},
        "assets": [{"id": "other", "filename": "other.png"}, {"id": "cover", "filename": "cover.png"}],
        "chapters": [{"title": "One", "text": "Once upon a time"}]})";

    std::string stylesFile = "styles.css";
    // Nothing: no styles file on disk.
    std::optional<std::string> styles = "p { margin: 0 }";

    std::string coverFile = "assets/cover.png";
    // Nothing: no cover file on disk.
    std::optional<std::string> cover = smallPng();

    // Written to ".kestrin-preview.json" with $bookHash and $stylesHash replaced by the digests of
    // `book` and of `styles` (of empty input when there is none). Nothing: no preview cache file.
    std::optional<std::string> previewCache =
        R"({"version": 1, "source": {"bookHash": "$bookHash", "stylesHash": "$stylesHash"}, "pageCount": 42})";

    // Entries put in place of whatever the fields above wrote, relative to the package, in the
    // order asked for.
    BookPackageBuilder& file(std::string relative, std::string contents);
    BookPackageBuilder& symlink(std::string relative, std::string target);
    BookPackageBuilder& fifo(std::string relative);
    BookPackageBuilder& directory(std::string relative);
    BookPackageBuilder& remove(std::string relative);
    // Extends or cuts the entry to `size` bytes; what it gains are zero bytes.
    BookPackageBuilder& resize(std::string relative, std::uintmax_t size);

    // Writes the package into `into` and returns the package directory's path.
    std::filesystem::path write(const TemporaryDirectory& into) const;
    // Writes the package at `package`, whatever `name` says, over what is there.
    void writeAt(const std::filesystem::path& package) const;

  private:
    // Replaces the entry at a path below the package; run after the fields are written.
    BookPackageBuilder& replace(std::string relative,
                                std::function<void(const std::filesystem::path&)> make);

    std::vector<std::function<void(const std::filesystem::path&)>> changes_;
};

}  // namespace testing_support
