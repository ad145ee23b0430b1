#!/bin/sh
# Runs kestrin-info, KestrinThumbnail and KestrinPreview on every worst-case package of
# make-worst-cases (covers of extreme pixel size in each format, valid PNG covers of up to 2 GiB
# of pixel data, 64 MiB books nested as deep as the parser goes or made of numbers, a cover id of
# marks to reorder, entries of the wrong kind) and prints each run's exit status, peak RSS, wall
# time and processor time (user and system). Fails when a run crashes, takes 512 MiB or more, or
# more than 10 seconds of processor time, or reaches the programs' 30-second time limit (its
# status 1 is then no answer). Processor time, since the wall time of a loaded machine adds the
# wait for a processor (a 32767 x 32767 grey PNG cover: 6.3 s of processor time and 19.6 s of wall
# time at a load of 31 on 8 cores).
# Usage: bench/worst_cases.sh [BUILD_DIR] [CASES_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
cases=${2:-${TMPDIR:-/tmp}/kestrin-worst-cases}
maxKiB=$((512 * 1024))
maxSeconds=10
timeLimit=30

mebibytes() { awk -v kib="$1" 'BEGIN { printf "%.1f", kib / 1024 }'; }
greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Made anew when they predate the latest case.
[ -d "$cases/book-cover-id-of-64-mib-of-reordered-marks.kbook" ] || "$build/bench/make-worst-cases" "$cases"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

printf '%-48s %-16s %6s %9s %8s %8s\n' "case" "program" "status" "peak MiB" "seconds" "cpu s"
failed=0
worstKiB=0
worstSeconds=0
worstProcessor=0
for package in "$cases"/*.kbook; do
    name=$(basename "$package" .kbook)
    for program in kestrin-info KestrinThumbnail KestrinPreview; do
        case $program in
            kestrin-info) set -- "$build/tools/kestrin-info" "$package" ;;
            KestrinThumbnail) set -- "$build/thumbnail/KestrinThumbnail" -s 256 "$package" "$scratch/out.png" ;;
            KestrinPreview) set -- "$build/preview/KestrinPreview" "$package" "$scratch/out.png" ;;
        esac
        status=0
        /usr/bin/time -o "$scratch/time" -f '%M %e %U %S' timeout -s KILL 60 "$@" >/dev/null 2>"$scratch/stderr" ||
            status=$?
        # The last line: time puts a line about a failed command before it.
        kib=$(tail -n 1 "$scratch/time" | cut -d ' ' -f 1)
        seconds=$(tail -n 1 "$scratch/time" | cut -d ' ' -f 2)
        processor=$(tail -n 1 "$scratch/time" | awk '{ printf "%.2f", $3 + $4 }')
        printf '%-48s %-16s %6s %9s %8s %8s\n' "$name" "$program" "$status" "$(mebibytes "$kib")" \
            "$seconds" "$processor"
        # 0 and 1 (the package could not be read) are answers; anything else is a crash or a kill.
        if [ "$status" -gt 1 ] || [ "$kib" -ge "$maxKiB" ] || greater "$processor" "$maxSeconds" ||
            ! greater "$timeLimit" "$seconds"; then
            failed=1
            sed 's/^/    /' "$scratch/stderr"
        fi
        [ "$kib" -gt "$worstKiB" ] && worstKiB=$kib
        greater "$seconds" "$worstSeconds" && worstSeconds=$seconds
        greater "$processor" "$worstProcessor" && worstProcessor=$processor
        rm -f "$scratch/out.png"
    done
done
echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores"
echo "worst peak RSS $(mebibytes "$worstKiB") MiB, worst time $worstSeconds s, worst processor time $worstProcessor s"
exit $failed
