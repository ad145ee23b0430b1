#!/bin/sh
# Whole-process kestrin-info on a package at the size limits (fresh preview cache, so both
# digests are needed) against `openssl dgst -sha256` of its book and styles files.
# Usage: bench/reader_bench.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-15}
. "$here/compare.sh"

limit_package
compare_at_limits "kestrin-info" "$runs" "'$build/tools/kestrin-info' '$package'"
