/*
 * Returns the bytes unchanged when they are already valid UTF-8; otherwise GLib builds a repaired
 * copy, which UniqueCPtr frees with g_free after it is copied out.
 */
#include "platform/base/DisplayText.h"

#include <glib.h>

#include "platform/base/UniqueCPtr.h"

namespace platform {

std::string displayText(std::string_view bytes) {
    const auto length = static_cast<gssize>(bytes.size());
    if (g_utf8_validate_len(bytes.data(), static_cast<gsize>(length), nullptr)) {
        return std::string(bytes);
    }
    const UniqueCPtr<gchar, g_free> valid(g_utf8_make_valid(bytes.data(), length));
    return std::string(valid.get());
}

}  // namespace platform
