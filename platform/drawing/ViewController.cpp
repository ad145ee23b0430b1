/*
 * Each read of view() calls loadView() again while no view is installed.
 */
#include "platform/drawing/ViewController.h"

namespace platform {

std::shared_ptr<View> ViewController::view() {
    if (!view_) loadView();
    return view_;
}

}  // namespace platform
