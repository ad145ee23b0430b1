#!/bin/sh
# Builds everything and runs all tests: the normal build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the concurrent reads under
# ThreadSanitizer. Installs missing Debian packages first.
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

echo "== tsan: two reads at the same time"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target kestrin-tests
ctest --preset tsan --no-tests=error -R '^ConcurrentReadTest\.'
