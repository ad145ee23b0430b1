// The classes that KestrinThumbnail offers to the extension main routine.
#include "platform/hosting/PrincipalClass.h"
#include "thumbnail/ThumbnailProvider.h"

namespace {

constexpr platform::PrincipalClass classes[] = {
    platform::principalClass<thumbnail::ThumbnailProvider>("KestrinThumbnail.ThumbnailProvider"),
};

}  // namespace

const std::span<const platform::PrincipalClass> platform::programClasses{classes};
