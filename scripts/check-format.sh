#!/bin/sh
# Fails when a source file differs from what clang-format makes of it (.clang-format), and names
# the files. Exits 77 (skipped) where clang-format is not installed.
# Usage: scripts/check-format.sh [SOURCE_ROOT]
set -eu
root=${1:-$(dirname "$0")/..}
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed"; exit 77; }
cd "$root"
drifted=""
for file in $(scripts/source-files.sh .); do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || drifted="$drifted $file"
done
if [ -n "$drifted" ]; then
    echo "not formatted as .clang-format says (run clang-format -i on them):"
    for file in $drifted; do echo "  $file"; done
    exit 1
fi
