/*
 * Splits the child's bytes on newlines across calls. At most maxLineBytes of each line are kept in
 * pending_, and cut_ marks the rest as dropped. Each finished line goes through displayText and is
 * appended until the total would pass maxBytes; from then on full_ drops every later line.
 */
#include "platform/hosting/LineRelay.h"

#include "platform/base/DisplayText.h"

namespace platform {

void LineRelay::take(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view part = bytes.substr(0, newline);
        if (!cut_) {
            // pending_ never grows past maxLineBytes, so this subtraction cannot wrap.
            const std::size_t room = maxLineBytes - pending_.size();
            pending_.append(part.substr(0, room));
            cut_ = part.size() > room;
        }
        if (newline == std::string_view::npos) return;
        keep(pending_);
        pending_.clear();
        cut_ = false;
        bytes.remove_prefix(newline + 1);
    }
}

std::string LineRelay::finish() {
    // An empty pending_ with no cut means the bytes ended right after a newline, so there is no
    // last line to keep.
    if (!pending_.empty() || cut_) keep(pending_);
    pending_.clear();
    cut_ = false;
    return lines_;
}

void LineRelay::keep(std::string_view line) {
    // A line cut at its bound may end inside a character, which displayText mends.
    const std::string text = displayText(line) + "\n";
    full_ = full_ || lines_.size() + text.size() > maxBytes;
    if (!full_) lines_ += text;
}

}  // namespace platform
