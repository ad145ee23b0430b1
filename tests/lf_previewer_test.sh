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

preview() { sh "$previewer" "$1" 60 30 0 0 >"$work/preview" 2>&1 || true; }

preview "$source/examples/Lighthouse.kbook"
grep -q "The Lighthouse Keeper" "$work/preview" || fail "no title for a book"
if command -v chafa >/dev/null 2>&1; then
    grep -q "$(printf '\033\\[')" "$work/preview" || fail "no cover drawn with chafa"
fi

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
