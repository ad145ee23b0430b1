// A sandboxing host may hand a document over under a placeholder name of its own: GNOME's
// thumbnail factory binds it read-only at a fixed path inside its sandbox. That name is none of
// the document's, and must never show as if it were.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/FileUrl.h"

namespace platform {

// Where GNOME's thumbnail factory binds the file or folder to thumbnail.
inline constexpr std::string_view gnomeThumbnailerPlaceholder =
    "/tmp/gnome-desktop-file-to-thumbnail";

// A URL whose last component is the document's own name: `received` itself, unless it is a
// sandboxing host's placeholder; for the placeholder, `received` renamed to the name of what the
// host bound there, as the mount table tells it, or nothing when that cannot be told. Only its
// last component is meant to be shown.
std::optional<FileUrl> namingUrl(const FileUrl& received);

}  // namespace platform
