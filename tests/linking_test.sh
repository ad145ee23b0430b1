#!/bin/sh
# The programs start without the drawing and text stack, ICU or libcrypto: those come with the
# modules, loaded once a request needs them, so refusing a folder that is no package loads none
# of them. Nor do they load libseccomp: their system call filter is built with them. libdeflate is
# linked into the images module, which loads no shared libdeflate. Checked with ldd, which lists
# every library a program or module loads before it runs.
# Usage: linking_test.sh BUILD_DIR
set -eu
build=$1
status=0
for program in tools/kestrin-info thumbnail/KestrinThumbnail preview/KestrinPreview; do
    found=$(ldd "$build/$program" | awk '{ print $1 }' |
        grep -E -o 'lib(cairo|pixman|pango|harfbuzz|fontconfig|freetype|X11|xcb|gdk_pixbuf|png|deflate|icu|crypto|seccomp)[^ ]*' |
        tr '\n' ' ') || true
    if [ -n "$found" ]; then
        echo "linking test: $program loads at start: $found" >&2
        status=1
    fi
done
if ldd "$build/modules/kestrin-images.so" | grep -q libdeflate; then
    echo "linking test: the images module loads libdeflate as a shared library" >&2
    status=1
fi
exit $status
