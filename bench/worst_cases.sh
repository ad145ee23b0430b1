#!/bin/sh
# Runs kestrin-info, KestrinThumbnail and KestrinPreview on every worst-case package of
# make-worst-cases (covers of extreme pixel size in each format, valid PNG covers of up to 2 GiB
# of pixel data, 64 MiB books nested as deep as the parser goes or made of numbers, a cover id of
# marks to reorder, entries of the wrong kind) and prints each run's exit status, peak RSS and wall time. Fails when a run crashes, takes 512 MiB or more, or takes
# longer than 10 seconds.
# Usage: bench/worst_cases.sh [BUILD_DIR] [CASES_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
cases=${2:-${TMPDIR:-/tmp}/kestrin-worst-cases}
maxKiB=$((512 * 1024))
maxSeconds=10

mebibytes() { awk -v kib="$1" 'BEGIN { printf "%.1f", kib / 1024 }'; }
greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Made anew when they predate the latest case.
[ -d "$cases/book-cover-id-of-64-mib-of-reordered-marks.kbook" ] || "$build/bench/make-worst-cases" "$cases"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

printf '%-48s %-16s %6s %9s %8s\n' "case" "program" "status" "peak MiB" "seconds"
failed=0
worstKiB=0
worstSeconds=0
for package in "$cases"/*.kbook; do
    name=$(basename "$package" .kbook)
    for program in kestrin-info KestrinThumbnail KestrinPreview; do
        case $program in
            kestrin-info) set -- "$build/tools/kestrin-info" "$package" ;;
            KestrinThumbnail) set -- "$build/thumbnail/KestrinThumbnail" -s 256 "$package" "$scratch/out.png" ;;
            KestrinPreview) set -- "$build/preview/KestrinPreview" "$package" "$scratch/out.png" ;;
        esac
        status=0
        /usr/bin/time -o "$scratch/time" -f '%M %e' timeout -s KILL 60 "$@" >/dev/null 2>"$scratch/stderr" ||
            status=$?
        # The last line: time puts a line about a failed command before it.
        kib=$(tail -n 1 "$scratch/time" | cut -d ' ' -f 1)
        seconds=$(tail -n 1 "$scratch/time" | cut -d ' ' -f 2)
        printf '%-48s %-16s %6s %9s %8s\n' "$name" "$program" "$status" "$(mebibytes "$kib")" "$seconds"
        # 0 and 1 (the package could not be read) are answers; anything else is a crash or a kill.
        if [ "$status" -gt 1 ] || [ "$kib" -ge "$maxKiB" ] || greater "$seconds" "$maxSeconds"; then
            failed=1
            sed 's/^/    /' "$scratch/stderr"
        fi
        [ "$kib" -gt "$worstKiB" ] && worstKiB=$kib
        greater "$seconds" "$worstSeconds" && worstSeconds=$seconds
        rm -f "$scratch/out.png"
    done
done
echo "worst peak RSS $(mebibytes "$worstKiB") MiB, worst time $worstSeconds s"
exit $failed
