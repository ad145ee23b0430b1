// Loading the font configuration ahead of the first text drawing. Reading the configuration and
// the font caches takes longer than a whole card's drawing; the text library can do it on a thread
// of its own while the caller reads the document.
#pragma once

namespace platform {

// Starts loading the fonts for text drawing on this thread, and returns at once. Call it only
// once the process is confined: the loading thread must run under the same restrictions.
void startLoadingFonts();

}  // namespace platform
