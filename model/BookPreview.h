// The record that both extensions build from a book package, and everything done with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/ByteBuffer.h"
#include "platform/base/FileUrl.h"
#include "platform/drawing/Geometry.h"
#include "platform/drawing/Image.h"

#include <span>

namespace model {
class ReadObserver;
}
namespace platform {
class Bundle;
class NumberFormatter;
class Sha256;
}  // namespace platform

namespace model {

class BookPreview {
  public:
    BookPreview(std::string title, std::string author, std::optional<platform::Image> cover,
                std::optional<std::int64_t> pages)
        : title_(std::move(title)),
          author_(std::move(author)),
          cover_(std::move(cover)),
          pages_(pages) {}

    // Whether the caller shows a page count. Believing one takes digests of the book and styles
    // files; a caller that shows none (a thumbnail) is spared them and gets none. Nothing else
    // differs, since problems with the page count never fail a read.
    enum class PageCount { wanted, unwanted };

    // Reads the book package at `url`. Throws the file error that a request reports: corrupt
    // file for a malformed package, or the error of a failed read or parse, unchanged.
    static BookPreview read(const platform::FileUrl& url, PageCount pageCount = PageCount::wanted);
    // The same read, telling `observer` why each field that took its default did so.
    static BookPreview read(const platform::FileUrl& url, ReadObserver& observer);

    const std::string& title() const noexcept { return title_; }
    const std::string& author() const noexcept { return author_; }
    const std::optional<platform::Image>& cover() const noexcept { return cover_; }
    std::optional<std::int64_t> pages() const noexcept { return pages_; }

    // Whether the package writes a path plainly: relative, with no backslash and no ".."
    // component, even one that would stay inside. confinedURL refuses every other path.
    static bool isPlainPath(std::string_view relative);
    // The location of `relative` under `root`, links resolved and standardized, when it is plain
    // and lies strictly inside `root`; nothing otherwise.
    static std::optional<platform::FileUrl> confinedURL(const platform::FileUrl& root,
                                                        std::string_view relative);
    // The whole file, when its reported size is above 0 and at most `maximum`; throws otherwise.
    static platform::ByteBuffer boundedData(const platform::FileUrl& url, std::int64_t maximum);
    // The digest of the styles file's bytes, read as boundedData reads them within the styles
    // limit; that of empty input when nothing is there; nothing when it cannot be read.
    static std::optional<std::string> stylesDigest(const platform::FileUrl& url);
    // SHA-256 as 64 lower-case hexadecimal digits.
    static std::string digest(std::span<const std::byte> bytes);
    // The same, of the pieces given to `pieces`, which is finished.
    static std::string digest(platform::Sha256& pieces);

    // One line about the book's length, in the user's language.
    std::string pageLabel() const;
    // The same line from the texts of `bundle`, with the count written by `numbers`.
    std::string pageLabel(const platform::Bundle& bundle,
                          const platform::NumberFormatter& numbers) const;
    // "one", "few" or "other" for a count in a language.
    static std::string_view pageCategory(std::int64_t count, std::string_view language);

    // Draws the cover (the image fitted, or the drawn cover with the title) into the rectangle of
    // the current graphics context.
    void drawCover(const platform::Rect& in) const;

  private:
    std::string title_;
    std::string author_;
    std::optional<platform::Image> cover_;
    std::optional<std::int64_t> pages_;
};

}  // namespace model
