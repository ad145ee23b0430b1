#!/bin/sh
# A request loads only the modules its work needs: the thumbnail of a book whose cover is a plain
# JPEG draws no text and decodes the cover with libjpeg, so neither the text module with Pango and
# HarfBuzz nor the pixbuf module with gdk-pixbuf is loaded, and it composes the cover with the
# raster module and pixman, without Cairo, while a drawn cover is drawn with Cairo; the preview card, which shows the
# title, loads the text module, but not ICU for texts in Latin letters and plain digits. A digest is
# computed only for a page count that is shown and that a preview cache may give: the thumbnail,
# which shows none, and kestrin-info on a package without a preview cache load no digest module.
# A package whose book and styles are small is hashed without libcrypto; one whose files are larger
# than what is hashed without it loads the digest module. kestrin-info, which draws nothing, checks
# the cover by decoding it with the images module alone: no Cairo, nor the X11 and font libraries
# it brings. Read from the dynamic loader's own log (LD_DEBUG), which the restricted process writes
# to standard error as well.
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
# A cover that is an image alone is composed by the raster module with pixman: no Cairo, nor the
# X11 and font libraries it brings.
for module in 'kestrin-images\.so' 'kestrin-raster\.so'; do
    loaded "$work/thumbnail.log" | grep -q "$module" ||
        fail "the loader's log of the thumbnail names no $module"
done
if drawing=$(loaded "$work/thumbnail.log" |
    grep -E 'kestrin-graphics\.so|libcairo|libX11|libxcb|libfontconfig|libfreetype'); then
    fail "the thumbnail of an image cover loads the drawing stack: $drawing"
fi
# A drawn cover, a panel with the title, is drawn with Cairo, and composes nothing with pixman alone.
LD_DEBUG=files "$build/thumbnail/KestrinThumbnail" -s 256 "file://$source/examples/Draft.kbook" \
    "$work/drawn.png" 2>"$work/drawn.log" || fail "KestrinThumbnail failed on a drawn cover"
for module in 'kestrin-graphics\.so' libcairo; do
    loaded "$work/drawn.log" | grep -q "$module" || fail "the drawn cover loads no $module"
done
if raster=$(loaded "$work/drawn.log" | grep 'kestrin-raster\.so'); then
    fail "the drawn cover loads $raster"
fi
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
# The card checks the example's page count against its preview cache: a book and styles of a few
# hundred bytes, hashed without libcrypto.
if digest=$(loaded "$work/card.log" | grep -E 'kestrin-digest\.so|libcrypto'); then
    fail "the preview card of a small package loads $digest"
fi
if digest=$(loaded "$work/thumbnail.log" | grep -E 'kestrin-digest\.so|libcrypto'); then
    fail "the thumbnail, which shows no page count, computes a digest: $digest"
fi

# info NAME PACKAGE: kestrin-info's record of PACKAGE in NAME.json, the loader's log in NAME.log.
info() {
    LD_DEBUG=files "$build/tools/kestrin-info" "$2" >"$work/$1.json" 2>"$work/$1.log" ||
        fail "kestrin-info failed on $2"
}
# pages NAME: whether the record shows the page count of the preview cache, whose hashes matched.
pages() { grep -q '"pages":1234,' "$work/$1.json"; }

info small "$package"
pages small || fail "kestrin-info shows no page count for the example: $(cat "$work/small.json")"
if digest=$(loaded "$work/small.log" | grep -E 'kestrin-digest\.so|libcrypto'); then
    fail "kestrin-info loads libcrypto for a book and styles of a few hundred bytes: $digest"
fi
loaded "$work/small.log" | grep -q 'kestrin-images\.so' ||
    fail "kestrin-info does not decode the cover with the images module"
if drawing=$(loaded "$work/small.log" |
    grep -E 'kestrin-graphics\.so|libcairo|libpixman|libX11|libxcb|libfontconfig|libfreetype'); then
    fail "kestrin-info, which draws nothing, loads the drawing stack: $drawing"
fi

# The example with a book and styles of 100 KB each, and a preview cache that matches them.
large=$work/Large.kbook
cp -R "$package" "$large"
printf '{"metadata": {"title": "The Long Watch"}, "chapters": [{"paragraphs": ["%s"]}]}\n' \
    "$(head -c 100000 /dev/zero | tr '\0' w)" >"$large/book.json"
head -c 100000 /dev/zero | tr '\0' ' ' >>"$large/styles/book.css"
hash() { sha256sum "$1" | cut -d' ' -f1; }
printf '{"version": 1, "source": {"bookHash": "%s", "stylesHash": "%s"}, "pageCount": 1234}\n' \
    "$(hash "$large/book.json")" "$(hash "$large/styles/book.css")" >"$large/.kestrin-preview.json"
info large "$large"
pages large || fail "kestrin-info shows no page count for large files: $(cat "$work/large.json")"
for library in 'kestrin-digest\.so' libcrypto; do
    loaded "$work/large.log" | grep -q "$library" ||
        fail "kestrin-info hashes a book of 100 KB without $library"
done

LD_DEBUG=files "$build/tools/kestrin-info" "$source/examples/Draft.kbook" >/dev/null \
    2>"$work/draft.log" || fail "kestrin-info failed on a package without a preview cache"
if digest=$(loaded "$work/draft.log" | grep -E 'kestrin-digest\.so|libcrypto'); then
    fail "kestrin-info computes a digest for a package without a preview cache: $digest"
fi
