#!/bin/sh
# Whole-process KestrinPreview drawing the example card with a cover (PNG, scale 1) against
# `gdk-pixbuf-thumbnailer -s 740` of that cover image alone.
# Usage: bench/preview_bench.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-15}
. "$here/compare.sh"

package=$here/../examples/Lighthouse.kbook
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

compare "KestrinPreview, 640 x 740 card as PNG" "$runs" \
    "'$build/preview/KestrinPreview' '$package' '$out/card.png'" \
    "gdk-pixbuf-thumbnailer -s 740 '$package/assets/images/cover.jpg' '$out/cover.png'"
