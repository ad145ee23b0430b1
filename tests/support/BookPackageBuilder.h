// Writes a sound book package, so that each test states only what differs from one: change a
// field, or ask for a link, FIFO or directory in place of an entry, then write it.
#pragma once

#include <filesystem>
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

    // Entries put in place of whatever the fields above wrote, relative to the package.
    BookPackageBuilder& symlink(std::string relative, std::string target);
    BookPackageBuilder& fifo(std::string relative);
    BookPackageBuilder& directory(std::string relative);

    // Writes the package into `into` and returns the package directory's path.
    std::filesystem::path write(const TemporaryDirectory& into) const;

  private:
    enum class Kind { symlink, fifo, directory };
    struct Special {
        Kind kind;
        std::string relative;
        std::string target;
    };
    std::vector<Special> specials_;
};

}  // namespace testing_support
