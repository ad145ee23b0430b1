// The thumbnail protocol between the host and a thumbnail extension (QuickLookThumbnailing;
// platform/README.md maps the names).
#pragma once

#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/base/CocoaError.h"
#include "platform/base/FileUrl.h"
#include "platform/base/Object.h"
#include "platform/drawing/Geometry.h"

namespace platform {

// What the host asks for; the host makes it.
class FileThumbnailRequest {
  public:
    virtual ~FileThumbnailRequest() = default;

    // The file to draw.
    virtual FileUrl fileURL() const = 0;
    // The largest thumbnail the host accepts, in points.
    virtual Size maximumSize() const = 0;
    // Pixels per point at which the host will render the reply.
    virtual double scale() const = 0;
};

class ThumbnailReply {
  public:
    // Draws the thumbnail into the current graphics context, which has the reply's context size
    // and its origin at (0, 0); answers whether it drew.
    using DrawingBlock = std::function<bool()>;

    static ThumbnailReply replyWithContextSize(Size contextSize, DrawingBlock drawingBlock) {
        return ThumbnailReply(contextSize, std::move(drawingBlock));
    }

    Size contextSize() const noexcept { return contextSize_; }
    // Run by the host, with a context of the reply's size current; false without a block.
    bool draw() const { return drawingBlock_ && drawingBlock_(); }

  private:
    ThumbnailReply(Size contextSize, DrawingBlock drawingBlock)
        : contextSize_(contextSize), drawingBlock_(std::move(drawingBlock)) {}

    Size contextSize_;
    DrawingBlock drawingBlock_;
};

class ThumbnailProviderBase : public Object {
  public:
    // Called exactly once per request: with a reply and no error, or with no reply and the error.
    using CompletionHandler = std::function<void(std::optional<ThumbnailReply> reply,
                                                 std::optional<PlatformError> error)>;

    virtual void provideThumbnailForFileRequest(const FileThumbnailRequest& request,
                                                CompletionHandler completionHandler) = 0;
};

}  // namespace platform
