// The classes that KestrinPreview offers to the extension main routine.
#include "platform/hosting/PrincipalClass.h"
#include "preview/PreviewViewController.h"

namespace {

constexpr platform::PrincipalClass classes[] = {
    platform::principalClass<preview::PreviewViewController>(
        "KestrinPreview.PreviewViewController"),
};

}  // namespace

const std::span<const platform::PrincipalClass> platform::programClasses{classes};
