// The record that both extensions build from a book package, and everything done with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/FileUrl.h"
#include "platform/drawing/Geometry.h"
#include "platform/drawing/Image.h"

namespace model {
class ReadObserver;
}
namespace platform {
class Bundle;
class NumberFormatter;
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

    // One line about the book's length, in the user's language.
    std::string pageLabel() const;
    // The same line from the texts of `bundle`, with the count written by `numbers`.
    std::string pageLabel(const platform::Bundle& bundle,
                          const platform::NumberFormatter& numbers) const;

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
