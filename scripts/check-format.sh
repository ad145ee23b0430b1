#!/bin/sh
# Fails when a source file differs from what clang-format makes of it (.clang-format), and names
# the files. Exits 77 (skipped) where clang-format is not installed.
# Usage: scripts/check-format.sh [SOURCE_ROOT]
set -eu
root=${1:-$(dirname "$0")/..}
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed"; exit 77; }
cd "$root"
# In parallel over the files, a batch at a time; each batch names its drifted files.
drifted=$(scripts/source-files.sh . | xargs -P "$(nproc)" -n 16 sh -c '
    for file; do clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"; done' sh)
if [ -n "$drifted" ]; then
    echo "not formatted as .clang-format says (run clang-format -i on them):"
    for file in $drifted; do echo "  $file"; done
    exit 1
fi
