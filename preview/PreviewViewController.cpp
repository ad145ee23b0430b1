/*
 * Reads the book package the host names and hands it to the card view the controller created in
 * loadView(), kept as presentation_. A read error goes to the completion handler, and the card
 * keeps its earlier record.
 */
#include "preview/PreviewViewController.h"

#include <optional>
#include <system_error>
#include <utility>

#include "model/BookPreview.h"
#include "preview/BookPreviewView.h"

namespace preview {

void PreviewViewController::loadView() {
    presentation_ = std::make_shared<BookPreviewView>(platform::Rect{0, 0, 640, 740});
    setView(presentation_);
    const platform::Rect frame = presentation_->frame();
    setPreferredContentSize({frame.width, frame.height});
}

void PreviewViewController::preparePreviewOfFileAtURL(const platform::FileUrl& url,
                                                      CompletionHandler completionHandler) {
    std::optional<model::BookPreview> book;
    try {
        book = model::BookPreview::read(url);
    } catch (const std::system_error& error) {
        completionHandler(error);
        return;
    }
    // The result is unused. The call loads the view, and with it presentation_, before the check
    // below.
    view();
    if (presentation_) {
        presentation_->setBook(std::move(book));
        presentation_->setNeedsDisplay(true);
    }
    completionHandler(std::nullopt);
}

}  // namespace preview
