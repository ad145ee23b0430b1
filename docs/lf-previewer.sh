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
    # Leave two rows for the record below the cover.
    rows=$((height > 4 ? height - 2 : height))
    if command -v chafa >/dev/null 2>&1; then
        # A short time limit: the preview is redrawn at every move through the list. Should
        # there be no cover, kestrin-info below says why.
        KestrinThumbnail -s 512 --timeout 5 -- "$file" - 2>/dev/null |
            chafa --format symbols --size "${width}x${rows}" - 2>/dev/null
    fi
    # lf passes absolute paths, which kestrin-info cannot take for an option.
    if command -v jq >/dev/null 2>&1; then
        kestrin-info "$file" 2>&1 | jq -Rr 'fromjson? // . | if type == "object"
            then .title, .author, .pageLabel else . end'
    else
        kestrin-info "$file" 2>&1 | fold -s -w "$width"
    fi
    # Not cached: the cover is drawn for the pane's size, which may change.
    exit 1
fi
if [ -d "$file" ]; then
    ls -A1 -- "$file" | head -n "$height"
    exit 0
fi
head -n "$height" -- "$file"
