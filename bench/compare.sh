# Sourced by the benchmark scripts. compare LABEL RUNS CANDIDATE REFERENCE runs the two shell
# commands alternately RUNS times and prints their median wall times, the ratio of the medians
# and the candidate's largest peak RSS.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

elapsed_ms() {
    start=$(date +%s%N)
    sh -c "$1" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

compare() {
    label=$1 runs=$2 candidate=$3 reference=$4
    times_a=$(mktemp) times_b=$(mktemp) rss=$(mktemp)
    sh -c "$candidate" >/dev/null 2>&1 || { echo "$label: the candidate failed: $candidate" >&2; return 1; }
    sh -c "$reference" >/dev/null 2>&1  # warm the page cache for both
    i=0
    while [ "$i" -lt "$runs" ]; do
        elapsed_ms "$candidate" >>"$times_a"
        elapsed_ms "$reference" >>"$times_b"
        i=$((i + 1))
    done
    /usr/bin/time -f '%M' -o "$rss" sh -c "$candidate" >/dev/null 2>&1
    a=$(median <"$times_a") b=$(median <"$times_b")
    awk -v l="$label" -v a="$a" -v b="$b" -v r="$(cat "$rss")" 'BEGIN {
        printf "%s: candidate %.1f ms, reference %.1f ms, ratio %.2f, candidate peak RSS %.1f MiB\n",
               l, a / 1000, b / 1000, a / b, r / 1024 }'
    rm -f "$times_a" "$times_b" "$rss"
}
