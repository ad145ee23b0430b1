/*
 * Answers a thumbnail request by reading the book's record first and then the maximum size. A read
 * error goes to the completion handler and nothing else is read. Otherwise the reply has the
 * cover's shape, and its callback holds its own copy of the record to draw the cover later.
 */
#include "thumbnail/ThumbnailProvider.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "model/BookPreview.h"

namespace thumbnail {
namespace {

// A book cover is at most this wide for its height.
constexpr double coverAspect = 0.66;

}  // namespace

void ThumbnailProvider::provideThumbnailForFileRequest(
    const platform::FileThumbnailRequest& request, CompletionHandler completionHandler) {
    std::optional<model::BookPreview> book;
    try {
        // A thumbnail shows no page count.
        book = model::BookPreview::read(request.fileURL(), model::BookPreview::PageCount::unwanted);
    } catch (const std::system_error& error) {
        completionHandler(std::nullopt, error);
        return;
    }

    const platform::Size maximum = request.maximumSize();
    // Keeps the full height and narrows the width to 0.66 × the height when that is smaller: 300
    // by 300 gives 198 by 300, while 100 by 400 stays 100 by 400.
    const platform::Size contextSize{std::min(maximum.width, coverAspect * maximum.height),
                                     maximum.height};
    // The record is moved into the callback, so the drawing needs neither the provider nor the
    // package once this returns.
    auto drawCover = [book = *std::move(book), contextSize] {
        book.drawCover({0, 0, contextSize.width, contextSize.height});
        return true;
    };
    completionHandler(
        platform::ThumbnailReply::replyWithContextSize(contextSize, std::move(drawCover)),
        std::nullopt);
}

}  // namespace thumbnail
