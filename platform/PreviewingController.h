// The protocol of a controller that shows previews of files (QLPreviewingController); only the
// file entry exists here.
#pragma once

#include <functional>
#include <optional>
#include <system_error>

#include "platform/FileUrl.h"

namespace platform {

class PreviewingController {
  public:
    // Called exactly once per request: with no error when the controller's view shows the file,
    // otherwise with the error that prevented it.
    using CompletionHandler = std::function<void(const std::optional<std::system_error>& error)>;

    virtual ~PreviewingController() = default;

    // Prepares the controller's view to show the file at url (preparePreviewOfFileAtURL:
    // completionHandler:).
    virtual void preparePreviewOfFileAtURL(const FileUrl& url,
                                           CompletionHandler completionHandler) = 0;
};

}  // namespace platform
