#!/bin/sh
# Whole-process kestrin-info on a package at the size limits (fresh preview cache, so both
# digests are needed) against `openssl dgst -sha256` of its book and styles files.
# Usage: bench/reader_bench.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-15}
. "$here/compare.sh"

package=${TMPDIR:-/tmp}/kestrin-limit-package.kbook
[ -f "$package/manifest.json" ] ||
    "$build/bench/make-limit-package" "$package" "$here/../examples/art/lighthouse-cover.jpg" >/dev/null

compare "kestrin-info, package at the limits" "$runs" \
    "'$build/tools/kestrin-info' '$package'" \
    "openssl dgst -sha256 '$package/content/book.json' '$package/styles/book.css'"
