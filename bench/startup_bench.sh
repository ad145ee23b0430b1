#!/bin/sh
# What one request costs as a whole process, start-up included, against the desktop's own
# thumbnailer (and `openssl dgst -sha256` for a package at the size limits), run alternately in
# one run; medians of wall time, of processor time and of minor page faults (the last two stay
# steady on a busy machine):
#  - refusing a plain folder (exit 1, the "does not exist" line), against
#    `gdk-pixbuf-thumbnailer -s 256` of the cover;
#  - the thumbnail of a small package with that JPEG as cover, against the same;
#  - the preview card as PNG, against `gdk-pixbuf-thumbnailer -s 740` of the cover;
#  - kestrin-info and KestrinThumbnail on the package at the limits, against `openssl dgst`;
#  - a batch of 200 books and 200 plain folders through the thumbnailer entry's command line,
#    against gdk-pixbuf-thumbnailer on the 200 covers; then the same batches with 8 at once, as
#    tumbler and GNOME's thumbnail factory may run them, for the most memory held at once.
# The cover is a generated photograph, a 600x900 JPEG of about 70 KB (COVER `photo`, the default);
# `photo-large` is the same picture at 1200x1800, `photo-ebook` at 1600x2560 (the usual e-book
# cover, which a thumbnail draws from an eighth of it), and `lighthouse` the example's flat
# illustration of 43 KB, which compresses so well that the reference's PNG output costs far less
# than a photo's.
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS] [COVER]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
runs=${2:-21}
coverKind=${3:-photo}
timer=$build/bench/process-timer
thumbnailer=$build/thumbnail/KestrinThumbnail
preview=$build/preview/KestrinPreview
info=$build/tools/kestrin-info

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book=$work/Small.kbook
cp -R "$here/../examples/Lighthouse.kbook" "$book"
cover=$book/assets/images/cover.jpg
case $coverKind in
photo) "$build/bench/make-photo-cover" "$cover" 600 900 91 && size=600x900 ;;
photo-large) "$build/bench/make-photo-cover" "$cover" 1200 1800 91 && size=1200x1800 ;;
photo-ebook) "$build/bench/make-photo-cover" "$cover" 1600 2560 91 && size=1600x2560 ;;
lighthouse) size=600x900 ;;
*)
    echo "COVER is photo, photo-large, photo-ebook or lighthouse, not \"$coverKind\"" >&2
    exit 2
    ;;
esac
plain=$work/Holiday
mkdir -p "$plain/photos"
echo "notes" >"$plain/notes.txt"

# The refusal must be the one a folder without a manifest gets, and nothing else.
expected="KestrinThumbnail: file://$plain: The file does not exist. (NSCocoaErrorDomain error 260)"
actual=$("$thumbnailer" -s 256 "file://$plain" "$work/refused.png" 2>&1) && status=0 || status=$?
if [ "$status" -ne 1 ] || [ "$actual" != "$expected" ] || [ -e "$work/refused.png" ]; then
    echo "the refusal of a plain folder changed: status $status, \"$actual\"" >&2
    exit 1
fi

# compare LABEL MUST AIM STATUS CANDIDATE... -- REFERENCE...
compare() {
    label=$1 must=$2 aim=$3 status=$4
    shift 4
    set -- "$timer" alternate "$runs" "$status" 0 -- "$@"
    "$@" | awk -v l="$label" -v must="$must" -v aim="$aim" '{
        r = $1 / $2
        verdict = r <= aim ? "meets the aim" : r <= must ? "meets the must" : "MISSES the must"
        printf "%s: %.2f ms against %.2f ms, ratio %.3f (must <= %s, aim <= %s: %s); processor time %.2f ms against %.2f ms, ratio %.3f; page faults %d against %d, ratio %.3f; peak RSS %.1f MiB\n",
               l, $1 / 1000, $2 / 1000, r, must, aim, verdict, $6 / 1000, $7 / 1000, $6 / $7,
               $3, $4, $3 / $4, $5 / 1024 }'
}

echo "cover: $coverKind, a $size JPEG of $(wc -c <"$cover") bytes"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

compare "refusal of a plain folder" 0.20 0.15 1 \
    "$thumbnailer" -s 256 "file://$plain" "$work/refused.png" -- \
    gdk-pixbuf-thumbnailer -s 256 "$cover" "$work/reference.png"
compare "thumbnail of a small package" 0.60 0.45 0 \
    "$thumbnailer" -s 256 "file://$book" "$work/thumbnail.png" -- \
    gdk-pixbuf-thumbnailer -s 256 "$cover" "$work/reference.png"
compare "preview card as PNG" 0.30 0.22 0 \
    "$preview" "$book" "$work/card.png" -- \
    gdk-pixbuf-thumbnailer -s 740 "$cover" "$work/reference.png"

limits=${TMPDIR:-/tmp}/kestrin-limit-package.kbook
[ -f "$limits/manifest.json" ] ||
    "$build/bench/make-limit-package" "$limits" "$here/../examples/art/lighthouse-cover.jpg" >/dev/null
compare "kestrin-info at the limits" 1.25 1.0 0 \
    "$info" "$limits" -- \
    openssl dgst -sha256 "$limits/content/book.json" "$limits/styles/book.css"
compare "thumbnail at the limits" 1.5 1.25 0 \
    "$thumbnailer" -s 256 "$limits" "$work/limits.png" -- \
    openssl dgst -sha256 "$limits/content/book.json" "$limits/styles/book.css"

# The batch: what a file manager asks for a folder of books and plain folders, in its order.
mkdir "$work/batch" "$work/out"
tab=$(printf '\t')
i=0
while [ "$i" -lt 200 ]; do
    cp -R "$book" "$work/batch/Book $i.kbook"
    mkdir -p "$work/batch/Folder $i/sub"
    echo "$i" >"$work/batch/Folder $i/file.txt"
    echo "0$tab$thumbnailer$tab-s${tab}256${tab}file://$work/batch/Book%20$i.kbook$tab$work/out/book$i.png" >>"$work/books.list"
    echo "1$tab$thumbnailer$tab-s${tab}256${tab}file://$work/batch/Folder%20$i$tab$work/out/folder$i.png" >>"$work/folders.list"
    echo "0${tab}gdk-pixbuf-thumbnailer$tab-s${tab}256$tab$work/batch/Book $i.kbook/assets/images/cover.jpg$tab$work/out/cover$i.png" >>"$work/covers.list"
    i=$((i + 1))
done
# Books and folders interleaved, as a folder listing gives them.
paste -d '\n' "$work/books.list" "$work/folders.list" >"$work/mixed.list"
for round in 1 2 3; do
    "$timer" batch "$work/mixed.list" >>"$work/mixed.times"
    "$timer" batch "$work/folders.list" >>"$work/folders.times"
    "$timer" batch "$work/covers.list" >>"$work/covers.times"
done
med() { sort -n -k1,1 "$1" | sed -n 2p; }
med "$work/mixed.times" >"$work/mixed.median"
med "$work/folders.times" >"$work/folders.median"
med "$work/covers.times" >"$work/covers.median"
paste -d ' ' "$work/mixed.median" "$work/folders.median" "$work/covers.median" | awk '{
    printf "batch of 200 books and 200 plain folders: %.0f ms (%d page faults) against %.0f ms (%d page faults) for gdk-pixbuf-thumbnailer on the 200 covers, ratio %.2f\n",
           $1 / 1000, $2, $7 / 1000, $8, $1 / $7
    printf "batch of 200 plain folders alone: %.0f ms, %.2f ms and %d page faults a refusal\n",
           $4 / 1000, $4 / 1000 / $6, $5 / $6 }'
for list in mixed covers; do
    "$timer" parallel 8 "$work/$list.list" >"$work/$list.parallel"
done
paste -d ' ' "$work/mixed.parallel" "$work/covers.parallel" | awk '{
    printf "batch with 8 at once: %.0f ms, at most %.1f MiB PSS (%.1f MiB RSS) at once, against %.0f ms and %.1f MiB PSS (%.1f MiB RSS) for gdk-pixbuf-thumbnailer\n",
           $1 / 1000, $2 / 1024, $3 / 1024, $5 / 1000, $6 / 1024, $7 / 1024 }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
