// The principal class of the preview program: reads the book package that the host names and
// shows it on its card view.
#pragma once

#include <memory>

#include "platform/base/FileUrl.h"
#include "platform/drawing/ViewController.h"
#include "platform/hosting/QuickLookUI.h"

namespace preview {

class BookPreviewView;

class PreviewViewController : public platform::ViewController,
                              public platform::PreviewingController {
  public:
    void preparePreviewOfFileAtURL(const platform::FileUrl& url,
                                   CompletionHandler completionHandler) override;

  protected:
    // Creates the 640 x 740 card view; no other place creates one.
    void loadView() override;

  private:
    // The card view, once loaded; the same object as view().
    std::shared_ptr<BookPreviewView> presentation_;
};

}  // namespace preview
