// The previewing protocol between the host and a preview extension (QuickLookUI;
// platform/README.md maps the names).
// The host creates the extension's principal class, a ViewController, asks it for this protocol,
// and shows its view at its preferred content size once the completion handler reports success.
#pragma once

#include <functional>
#include <optional>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/base/FileUrl.h"

namespace platform {

class PreviewingController {
  public:
    // Called exactly once per request: with no error when the controller's view shows the file,
    // otherwise with the error that prevented it.
    using CompletionHandler = std::function<void(std::optional<PlatformError> error)>;

    virtual ~PreviewingController() = default;

    // Prepares the controller's view to show the file at url.
    virtual void preparePreviewOfFileAtURL(const FileUrl& url,
                                           CompletionHandler completionHandler) = 0;
};

}  // namespace platform
