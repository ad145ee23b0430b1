// Manages one view (AppKit's NSViewController; platform/README.md maps the names).
// It creates its view on first use through loadView() and tells the host in what size the view
// is to be shown.
#pragma once

#include <memory>

#include "platform/base/Object.h"
#include "platform/drawing/Geometry.h"
#include "platform/drawing/View.h"

namespace platform {

class ViewController : public Object {
  public:
    ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The controller's view, loaded through loadView() on the first read; none when loadView()
    // installed none.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view) noexcept { view_ = std::move(view); }
    bool isViewLoaded() const noexcept { return view_ != nullptr; }

    Size preferredContentSize() const noexcept { return preferredContentSize_; }
    void setPreferredContentSize(Size size) noexcept { preferredContentSize_ = size; }

  protected:
    // Creates the view and installs it with setView().
    virtual void loadView() = 0;

  private:
    std::shared_ptr<View> view_;
    Size preferredContentSize_;
};

}  // namespace platform
