#!/bin/sh
# A request loads only the modules its work needs: the thumbnail of a book whose cover is a plain
# JPEG draws no text and decodes the cover with libjpeg, so neither the text module with Pango and
# HarfBuzz nor the pixbuf module with gdk-pixbuf is loaded; the preview card, which shows the
# title, loads the text module, but not ICU for texts in Latin letters and plain digits. A digest is
# computed only for a page count that is shown and that a preview cache may give: the thumbnail,
# which shows none, and kestrin-info on a package without a preview cache load no digest module;
# kestrin-info on one with a cache does. Read from the dynamic loader's own log (LD_DEBUG), which
# the restricted process writes to standard error as well.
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

LC_ALL=C LD_DEBUG=files "$build/preview/KestrinPreview" "$package" "$work/card.png" \
    2>"$work/card.log" || fail "KestrinPreview failed"
for library in 'kestrin-text\.so' libpango libharfbuzz; do
    loaded "$work/card.log" | grep -q "$library" || fail "the preview card loads no $library"
done
# Its texts are in Latin letters and its page count in plain digits: ICU is not needed.
if icu=$(loaded "$work/card.log" | grep -E 'kestrin-unicode\.so|libicu'); then
    fail "the preview card loads $icu"
fi
if digest=$(loaded "$work/thumbnail.log" | grep -E 'kestrin-digest\.so|libcrypto'); then
    fail "the thumbnail, which shows no page count, computes a digest: $digest"
fi

LD_DEBUG=files "$build/tools/kestrin-info" "$package" >/dev/null 2>"$work/info.log" ||
    fail "kestrin-info failed"
loaded "$work/info.log" | grep -q 'kestrin-digest\.so' ||
    fail "kestrin-info checks the page count of a package with a preview cache without a digest"
LD_DEBUG=files "$build/tools/kestrin-info" "$source/examples/Draft.kbook" >/dev/null \
    2>"$work/draft.log" || fail "kestrin-info failed on a package without a preview cache"
if digest=$(loaded "$work/draft.log" | grep -E 'kestrin-digest\.so|libcrypto'); then
    fail "kestrin-info computes a digest for a package without a preview cache: $digest"
fi
