// KestrinThumbnail's part of the thumbnail host: the usage line and help text it prints. They sit
// with the host, not with the extension (thumbnail/), because the host is what has a command line:
// it reads the options and turns them into the request, and the extension sees only the request.
// The options themselves are read by parseCommand in ThumbnailExtension.cpp.
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view thumbnailUsage =
    "[-s SIZE | --size WxH] [--scale S] [--timeout SECONDS] INPUT OUTPUT.png|-";

inline constexpr std::string_view thumbnailHelpText =
    "Draws the cover of the Kestrin book package INPUT (a directory path or a file:// URI) as a\n"
    "PNG thumbnail at OUTPUT (- for standard output), transparent where the cover leaves room.\n"
    "An existing OUTPUT is written in place once the whole thumbnail is drawn; a new one appears\n"
    "only then.\n"
    "\n"
    "  -s SIZE              the thumbnail fits in SIZE x SIZE points (default 256)\n"
    "  --size WxH           the thumbnail fits in W x H points\n"
    "  --scale S            pixels per point (default 1)\n"
    "  --timeout SECONDS    give up reading the package after SECONDS (default 30)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n";

}  // namespace platform
