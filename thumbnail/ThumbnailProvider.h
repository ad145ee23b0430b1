// The principal class of the thumbnail program: answers each request with a reply that draws the
// book's cover over the whole context, or with the error that reading the package gave.
#pragma once

#include "platform/hosting/QuickLookThumbnailing.h"

namespace thumbnail {

class ThumbnailProvider final : public platform::ThumbnailProviderBase {
  public:
    void provideThumbnailForFileRequest(const platform::FileThumbnailRequest& request,
                                        CompletionHandler completionHandler) override;
};

}  // namespace thumbnail
