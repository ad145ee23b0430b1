#!/bin/sh
# A request loads only the modules its work needs: the thumbnail of a book whose cover is a plain
# JPEG draws no text and decodes the cover with libjpeg, so neither the text module with Pango and
# HarfBuzz nor the pixbuf module with gdk-pixbuf is loaded; the preview card, which shows the
# title, loads the text module. Read from the dynamic loader's own log (LD_DEBUG), which the
# restricted process writes to standard error as well.
# Usage: module_loading_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package=$source/examples/Lighthouse.kbook

# loaded LOG: the files that the loader loaded, as the log names them.
loaded() { grep -o 'file=[^ ]*' "$1" | sort -u; }
fail() { echo "module loading test: $*" >&2; exit 1; }

LD_DEBUG=files "$build/thumbnail/KestrinThumbnail" -s 256 "file://$package" "$work/thumbnail.png" \
    2>"$work/thumbnail.log" || fail "KestrinThumbnail failed"
loaded "$work/thumbnail.log" | grep -q 'kestrin-graphics\.so' ||
    fail "the loader's log of the thumbnail names no graphics module"
if text=$(loaded "$work/thumbnail.log" | grep -E 'kestrin-text\.so|libpango|libharfbuzz'); then
    fail "the thumbnail of an image cover loads the text stack: $text"
fi
if pixbuf=$(loaded "$work/thumbnail.log" | grep -E 'kestrin-pixbuf\.so|libgdk_pixbuf|libgio'); then
    fail "the thumbnail of a JPEG cover loads gdk-pixbuf: $pixbuf"
fi

LD_DEBUG=files "$build/preview/KestrinPreview" "$package" "$work/card.png" 2>"$work/card.log" ||
    fail "KestrinPreview failed"
for library in 'kestrin-text\.so' libpango libharfbuzz; do
    loaded "$work/card.log" | grep -q "$library" || fail "the preview card loads no $library"
done
