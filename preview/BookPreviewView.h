// The preview card (BookPreviewView): the book's cover above its title, author and page label.
// Only the preview controller creates one; it is not used outside the preview program.
#pragma once

#include <optional>

#include "model/BookPreview.h"
#include "platform/drawing/Geometry.h"
#include "platform/drawing/View.h"

namespace preview {

class BookPreviewView : public platform::View {
  public:
    explicit BookPreviewView(const platform::Rect& frame) noexcept : View(frame) {}

    // The record shown; empty until the controller hands one over. Setting it does not redraw.
    const std::optional<model::BookPreview>& book() const noexcept { return book_; }
    void setBook(std::optional<model::BookPreview> book) noexcept { book_ = std::move(book); }

    // Draws the whole card whatever the dirty rectangle; nothing at all while there is no record.
    void drawRect(const platform::Rect& dirtyRect) override;

  private:
    std::optional<model::BookPreview> book_;
};

}  // namespace preview
