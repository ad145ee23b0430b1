#!/bin/sh
# Builds everything and runs all tests: the normal build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing Debian packages first.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --dev

jobs=$(nproc)
for preset in release asan-ubsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
