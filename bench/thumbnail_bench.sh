#!/bin/sh
# Whole-process KestrinThumbnail -s 256:
#  - on the example package with a cover, against `gdk-pixbuf-thumbnailer -s 256` of its cover
#    image alone;
#  - on a package at the size limits (fresh preview cache, so both digests are needed), against
#    `openssl dgst -sha256` of its book and styles files.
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

package=${TMPDIR:-/tmp}/kestrin-limit-package.kbook
[ -f "$package/manifest.json" ] ||
    "$build/bench/make-limit-package" "$package" "$here/../examples/art/lighthouse-cover.jpg" >/dev/null
compare "KestrinThumbnail -s 256, package at the limits" "$runs" \
    "'$thumbnailer' -s 256 '$package' '$out/limits.png'" \
    "openssl dgst -sha256 '$package/content/book.json' '$package/styles/book.css'"
