#!/bin/sh
# Lists the project's C and C++ sources and headers below the source tree ROOT, one a line:
# those git tracks when ROOT is a checkout, else every one outside the build trees (build*/, out/,
# and obj-*/ of a Debian package build).
set -eu
root=$1
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -- '*.c' '*.cpp' '*.h' '*.hpp'
else
    (cd "$root" && find . \( -path ./.git -o -path './build*' -o -path ./out -o -path './obj-*' \) \
        -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print |
        sed 's|^\./||')
fi
