#!/bin/sh
# Builds everything and runs every check, each in a section of its own: the source checks
# (formatting, where library headers are included), the normal build and its tests, the tests
# that AddressSanitizer and UndefinedBehaviorSanitizer can judge, and the concurrent reads under
# ThreadSanitizer, then the Debian packages (built, checked by lintian, installed and removed).
# Every section runs even after one fails; the end is a summary and ctest's closing lines over
# all of them, and the status is 1 when anything failed. Installs missing Debian packages first.
# Usage: scripts/run-tests.sh
set -u
cd "$(dirname "$0")/.."
scripts/install-deps.sh --dev || exit 1

jobs=$(nproc)
logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*
# ccache finds what an earlier clone compiled, wherever this one is.
export CCACHE_BASEDIR="$PWD"

# section NAME COMMAND...: runs COMMAND with its output also in $logs/NAME.log.
section() {
    name=$1
    shift
    echo "== $name"
    started=$(date +%s)
    { "$@"; echo $? >"$logs/$name.status"; } 2>&1 | tee "$logs/$name.log"
    echo "$name $(cat "$logs/$name.status") $(($(date +%s) - started))" >>"$logs/sections"
}

source_checks() {
    status=0
    scripts/check-format.sh . || status=1
    scripts/check-library-includes.sh . || status=1
    return $status
}

# preset NAME [CTEST OPTIONS...]: configures, builds and tests the preset.
preset() {
    name=$1
    shift
    cmake --preset "$name" >/dev/null && cmake --build --preset "$name" -j "$jobs" &&
        ctest --preset "$name" -j "$jobs" "$@"
}

# Further checks are sections too: section NAME COMMAND...
section checks source_checks
# The source checks ran above, once for all presets.
section release preset release --label-exclude checks
section asan-ubsan preset asan-ubsan
section tsan preset tsan
# The Debian packages: built from a copy, checked by lintian, installed and removed in a mount
# namespace of their own.
section debian-package scripts/check-debian-package.sh

# listed HEADING SECTION: the tests that the section's ctest listed under HEADING, one a line.
listed() {
    sed -n "/^$1\$/,/^\$/p" "$logs/$2.log" | grep -E '^[[:space:]]+[0-9]+ - ' | sed "s/\$/ [$2]/"
}

# The summary, then ctest's closing lines over every section: a section that is no ctest run, or
# whose build failed, counts as one test.
echo "== summary"
total=0 failed=0 seconds=0
: >"$logs/failed"
: >"$logs/skipped"
while read -r name status took; do
    [ "$status" -eq 0 ] && result=passed || result=FAILED
    echo "$name: $result ($took s)"
    seconds=$((seconds + took))
    closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" || true)
    ran=0 ranFailed=0
    if [ -n "$closing" ]; then
        ran=$(echo "$closing" | sed -E 's/.* out of ([0-9]+).*/\1/')
        ranFailed=$(echo "$closing" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
        listed 'The following tests FAILED:' "$name" >>"$logs/failed"
        listed 'The following tests did not run:' "$name" >>"$logs/skipped"
    fi
    if [ "$status" -ne 0 ] && [ "$ranFailed" -eq 0 ]; then
        ran=$((ran + 1)) ranFailed=1
        printf '\t%s (Failed)\n' "$name" >>"$logs/failed"
    elif [ -z "$closing" ]; then
        ran=1
    fi
    total=$((total + ran)) failed=$((failed + ranFailed))
done <"$logs/sections"
echo
echo "$(((total - failed) * 100 / total))% tests passed, $failed tests failed out of $total"
echo
echo "Total Test time (real) = $seconds sec"
if [ -s "$logs/skipped" ]; then
    echo
    echo "The following tests did not run:"
    cat "$logs/skipped"
fi
if [ "$failed" -ne 0 ]; then
    echo
    echo "The following tests FAILED:"
    cat "$logs/failed"
    echo "Errors while running CTest"
    exit 1
fi
