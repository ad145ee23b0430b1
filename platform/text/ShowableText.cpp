/*
 * Cuts a string down, in one pass over its bytes, to what could show in a rectangle, before any
 * layout sees it. Characters that take room count against a budget derived from the rectangle and
 * font size. Long runs of roomless ones are capped, and bad bytes become U+FFFD.
 */
#include "platform/text/ShowableText.h"

#include <glib.h>

#include <cmath>

#include "platform/base/UnicodeText.h"

namespace platform {
namespace {

constexpr std::size_t maxRoomlessRun = 30;
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

}  // namespace

std::string showablePart(std::string_view text, const Rect& rect, double fontSize) {
    // For a 100-wide, 24-high rectangle at 12 points, lines is 3 and perLine is ceil(83.3)+1 = 85,
    // so at most 255 characters that take room.
    const double lines = std::floor(rect.height / fontSize) + 1;
    const double perLine = std::ceil(rect.width / (fontSize / 10)) + 1;
    const double roomy = lines * perLine;
    std::string shown;
    double roomyShown = 0;
    std::size_t roomlessRun = 0;
    std::string_view lastRoomless;
    for (std::size_t offset = 0; offset < text.size();) {
        // Past the run's limit, copies of the character before are skipped unread.
        if (roomlessRun > maxRoomlessRun &&
            text.substr(offset, lastRoomless.size()) == lastRoomless) {
            offset += lastRoomless.size();
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[offset]);
        std::size_t length = 1;
        bool valid = byte != 0;
        bool roomless = false;
        if (byte >= 0x80) {
            // A malformed or cut-off sequence yields a value above U+10FFFF, so one bad byte
            // advances one position and becomes one U+FFFD.
            const gunichar character = g_utf8_get_char_validated(
                text.data() + offset, static_cast<gssize>(text.size() - offset));
            // Pango warns about and cuts text at invalid UTF-8 and at a NUL byte.
            valid = character < 0x110000;
            if (valid) {
                length = static_cast<std::size_t>(g_utf8_skip[byte]);
                roomless = takesNoRoom(static_cast<char32_t>(character));
            }
        }
        if (roomless) {
            lastRoomless = text.substr(offset, length);
            // The counter keeps rising past 30 so the check above can skip further copies unread;
            // a different roomless character past the limit is read but dropped.
            if (++roomlessRun <= maxRoomlessRun) shown.append(lastRoomless);
        } else {
            if (!(roomyShown < roomy)) break;
            ++roomyShown;
            roomlessRun = 0;
            shown.append(valid ? text.substr(offset, length) : replacementCharacter);
        }
        offset += length;
    }
    return shown;
}

}  // namespace platform
