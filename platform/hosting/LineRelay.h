// Collects what a child process writes to its standard error, for its parent to pass on: whole
// lines, within bounds. So the child holds only a pipe to its parent, never the caller's descriptor
// (which may be a socket), and even a hijacked child can neither flood the caller's log nor split a
// line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class LineRelay {
  public:
    // At most this many bytes of a line are kept; the rest of the line is left out.
    static constexpr std::size_t maxLineBytes = 4096;
    // At most this many bytes are kept in all; later lines are left out.
    static constexpr std::size_t maxBytes = 64 * 1024;

    // Takes the next bytes that the child wrote and keeps each line that they complete.
    void take(std::string_view bytes);
    // Keeps a last line that lacks its newline, and answers the lines kept, each ending in a
    // newline and valid UTF-8.
    std::string finish();

  private:
    void keep(std::string_view line);

    std::string lines_;
    std::string pending_;  // the start of the line that the next bytes continue
    bool cut_ = false;     // the pending line passed its bound
    bool full_ = false;    // a line did not fit: later ones are left out too
};

}  // namespace platform
