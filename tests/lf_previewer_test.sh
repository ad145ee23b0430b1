#!/bin/sh
# Runs the example lf previewer in docs/ as lf does (the file, then the pane's width, height,
# column and row) with the built programs first on PATH: a book shows its record (and its cover
# where chafa is installed), a broken book the reason, other folders and files their contents.
# Usage: lf_previewer_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
previewer=$source/docs/lf-previewer.sh
PATH=$build/thumbnail:$build/tools:$PATH
export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "lf previewer test: $*" >&2; exit 1; }

preview() { sh "$previewer" "$1" 60 "${2:-30}" 0 0 >"$work/preview" 2>&1 || true; }

preview "$source/examples/Lighthouse.kbook"
grep -q "The Lighthouse Keeper" "$work/preview" || fail "no title for a book"
if command -v chafa >/dev/null 2>&1; then
    grep -q "$(printf '\033\\[')" "$work/preview" || fail "no cover drawn with chafa"
fi

# lf shows no line past the pane's height: the record's last line, the page label where jq
# splits the record into lines, must fit whatever the height.
for height in 2 3 4 12 30; do
    preview "$source/examples/Lighthouse.kbook" "$height"
    lines=$(wc -l <"$work/preview")
    [ "$lines" -le "$height" ] || fail "$lines lines in a pane $height lines high"
    if [ "$height" -ge 3 ] && command -v jq >/dev/null 2>&1; then
        [ "$(tail -n 1 "$work/preview")" = "1234 pages" ] ||
            fail "no page label last in a pane $height lines high"
    fi
done

mkdir "$work/Broken.kbook"
echo '[]' >"$work/Broken.kbook/manifest.json"
preview "$work/Broken.kbook"
grep -q "The file is corrupt" "$work/preview" || fail "no reason for a broken book"

mkdir "$work/folder"
echo "first line" >"$work/folder/notes.txt"
preview "$work/folder"
[ "$(cat "$work/preview")" = "notes.txt" ] || fail "a plain folder does not list its entries"
preview "$work/folder/notes.txt"
[ "$(cat "$work/preview")" = "first line" ] || fail "a file does not show its lines"
