#!/bin/sh
# How each program's time grows when one dimension of a book's input doubles: the cover id's
# length, the run of marks in a cover id to put in canonical order, the number of assets, the
# number of keys, the nesting depth, the title's length and the number of escapes in a string
# (books of make-worst-cases --doublings, levels 0 to 4). Each pair
# of neighbouring levels runs alternately (process-timer), and the table gives the median processor
# time (user and system) of each level and its ratio to the level before; processor time, since
# the wall time of a loaded machine adds the wait for a processor. A ratio above 2.2 means a cost
# that grows faster than the input: it is marked with "!" and the script fails.
# Usage: bench/doubling.sh [BUILD_DIR] [RUNS] [CASES_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-7}
cases=${3:-${TMPDIR:-/tmp}/kestrin-doublings}
limit=2.2

# Made anew when they predate the latest dimension.
[ -d "$cases/mark-run-0.kbook" ] || "$build/bench/make-worst-cases" --doublings "$cases"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The command line of PROGRAM on the book of DIMENSION at LEVEL.
command_of() {
    book="$cases/$2-$3.kbook"
    case $1 in
        kestrin-info) echo "$build/tools/kestrin-info $book" ;;
        KestrinThumbnail) echo "$build/thumbnail/KestrinThumbnail -s 256 $book $scratch/out.png" ;;
        KestrinPreview) echo "$build/preview/KestrinPreview $book $scratch/out.png" ;;
    esac
}

# The median processor times, in microseconds, of PROGRAM on the books of DIMENSION at LEVEL and
# the level after, run alternately RUNS times.
pair() {
    # shellcheck disable=SC2046 # the command lines are split into words on purpose
    set -- $("$build/bench/process-timer" alternate "$4" 0 0 -- $(command_of "$1" "$2" "$3") -- \
        $(command_of "$1" "$2" $(($3 + 1))))
    echo "$6 $7"
}

over() { awk -v a="$1" -v b="$2" -v l="$limit" 'BEGIN { exit !(b / a > l) }'; }

echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores; processor time, median of $runs runs"
printf '%-15s %-17s %9s %15s %15s %15s %15s\n' dimension program "level 0" "level 1" "level 2" \
    "level 3" "level 4"
failed=0
for dimension in id-length mark-run asset-count key-count nesting-depth title-length string-escapes; do
    for program in kestrin-info KestrinThumbnail KestrinPreview; do
        line=$(printf '%-15s %-17s' "$dimension" "$program")
        level=0
        while [ "$level" -lt 4 ]; do
            next=$((level + 1))
            set -- $(pair "$program" "$dimension" "$level" "$runs")
            if over "$1" "$2"; then
                # A busy machine can make one pair look worse: it has to show again, at more runs.
                set -- $(pair "$program" "$dimension" "$level" $((runs * 2)))
            fi
            [ "$level" -eq 0 ] && line="$line $(awk -v a="$1" 'BEGIN { printf "%6.0f ms", a / 1000 }')"
            mark=" "
            if over "$1" "$2"; then
                mark="!"
                failed=1
            fi
            line="$line $(awk -v a="$1" -v b="$2" -v m="$mark" 'BEGIN { printf "%6.0f ms %4.2fx%s", b / 1000, b / a, m }')"
            level=$next
        done
        echo "$line"
    done
done
exit $failed
