// KestrinPreview's part of the preview host: the usage line and help text it prints. They sit with
// the host, not with the extension (preview/), because the host is what has a command line: it
// reads the options and turns them into the request, and the extension sees only the request. The
// options themselves are read by parseCommand in PreviewExtension.cpp.
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view previewUsage =
    "[--scale S] [--appearance light|dark] [--format png|pdf|svg] [--timeout SECONDS] "
    "INPUT OUTPUT|-";

inline constexpr std::string_view previewHelpText =
    "Draws the preview card of the Kestrin book package INPUT (a directory path or a file:// "
    "URI):\n"
    "its cover, title, author and page count. OUTPUT's extension chooses the format: .png for an\n"
    "image, .pdf or .svg for a vector document in points. OUTPUT - is standard output. An\n"
    "existing OUTPUT is written in place once the whole card is drawn; a new one appears only\n"
    "then.\n"
    "\n"
    "  --scale S                   pixels per point of a PNG (default 1)\n"
    "  --appearance light|dark     the desktop colours to draw with (default light)\n"
    "  --format png|pdf|svg        the format, whatever OUTPUT's extension (default png for -)\n"
    "  --timeout SECONDS           give up reading the package after SECONDS (default 30)\n"
    "  --help                      show this help and exit\n"
    "  --version                   show the version and exit\n";

}  // namespace platform
