#!/bin/sh
# A previewer for the terminal file manager lf: a Kestrin book package shows its cover (drawn in
# the terminal's colours by chafa) and what kestrin-info reads from it; any other folder its
# entries, any other file its first lines.
#
# In ~/.config/lf/lfrc:
#     set previewer ~/.config/lf/lf-previewer.sh
#     set dirpreviews true
#
# lf passes the file, then the preview pane's width, height, column and row.
set -u
file=$1
width=${2:-80}
height=${3:-40}

if [ -d "$file" ] && [ -f "$file/manifest.json" ]; then
    # The record (title, author and page label, or why the book cannot be read) goes below the
    # cover, which gets the rows that the record leaves; lf shows no more than the pane's height.
    # lf passes absolute paths, which kestrin-info cannot take for an option.
    if command -v jq >/dev/null 2>&1; then
        record=$(kestrin-info "$file" 2>&1 | jq -Rr 'fromjson? // . | if type == "object"
            then .title, .author, .pageLabel else . end')
    else
        record=$(kestrin-info "$file" 2>&1 | fold -s -w "$width")
    fi
    record=$(printf '%s\n' "$record" | head -n "$height")
    rows=$((height - $(printf '%s\n' "$record" | wc -l)))
    if [ "$rows" -gt 0 ] && command -v chafa >/dev/null 2>&1; then
        # A short time limit: the preview is redrawn at every move through the list. Should
        # there be no cover, the record says why.
        KestrinThumbnail -s 512 --timeout 5 -- "$file" - 2>/dev/null |
            chafa --format symbols --size "${width}x${rows}" - 2>/dev/null
    fi
    printf '%s\n' "$record"
    # Not cached: the cover is drawn for the pane's size, which may change.
    exit 1
fi
if [ -d "$file" ]; then
    ls -A1 -- "$file" | head -n "$height"
    exit 0
fi
head -n "$height" -- "$file"
