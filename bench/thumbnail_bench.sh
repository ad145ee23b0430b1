#!/bin/sh
# Whole-process KestrinThumbnail -s 256:
#  - on the example package with a cover, against `gdk-pixbuf-thumbnailer -s 256` of its cover
#    image alone;
#  - on a package at the size limits (fresh preview cache, so both digests are needed), against
#    `openssl dgst -sha256` of its book and styles files;
#  - on valid PNG covers of 1.2 to 1.6 GB of pixel data (a few megabytes on disk, the worst cases
#    of make-worst-cases), against `gdk-pixbuf-thumbnailer -s 256` of the cover alone, with the
#    peak RSS of both.
# Usage: bench/thumbnail_bench.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-15}
. "$here/compare.sh"

thumbnailer=$build/thumbnail/KestrinThumbnail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

example=$here/../examples/Lighthouse.kbook
compare "KestrinThumbnail -s 256, example with a cover" "$runs" \
    "'$thumbnailer' -s 256 '$example' '$out/example.png'" \
    "gdk-pixbuf-thumbnailer -s 256 '$example/assets/images/cover.jpg' '$out/cover.png'"

limit_package
compare_at_limits "KestrinThumbnail -s 256" "$runs" "'$thumbnailer' -s 256 '$package' '$out/limits.png'"

cases=${TMPDIR:-/tmp}/kestrin-worst-cases
[ -d "$cases/cover-png-grey16-20000x20000.kbook" ] || "$build/bench/make-worst-cases" "$cases"
for name in png-rgb8-20000x20000 png-rgba8-20000x20000 png-grey16-20000x20000; do
    cover=$cases/cover-$name.kbook
    compare "KestrinThumbnail -s 256, $name cover" 3 \
        "'$thumbnailer' -s 256 '$cover' '$out/huge.png'" \
        "gdk-pixbuf-thumbnailer -s 256 '$cover/assets/cover' '$out/huge-reference.png'"
    /usr/bin/time -f '  gdk-pixbuf-thumbnailer peak RSS %M KiB' \
        gdk-pixbuf-thumbnailer -s 256 "$cover/assets/cover" "$out/huge-reference.png"
done
