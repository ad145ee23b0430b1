# Sourced by the benchmark scripts, which set $here (the bench folder) and $build. compare LABEL
# RUNS CANDIDATE REFERENCE runs the two shell commands alternately RUNS times and prints their
# median wall times, the ratio of the medians and the candidate's largest peak RSS.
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

# limit_package: names in $package a package at the size limits, made on first use.
limit_package() {
    package=${TMPDIR:-/tmp}/kestrin-limit-package.kbook
    [ -f "$package/manifest.json" ] ||
        "$build/bench/make-limit-package" "$package" "$here/../examples/art/lighthouse-cover.jpg" >/dev/null
}

# compare_at_limits LABEL RUNS CANDIDATE: CANDIDATE on $package against `openssl dgst -sha256` of
# its book and styles files. The package's preview cache is fresh, so the candidate needs both
# digests too.
compare_at_limits() {
    compare "$1, package at the limits" "$2" "$3" \
        "openssl dgst -sha256 '$package/content/book.json' '$package/styles/book.css'"
}
