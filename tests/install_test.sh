#!/bin/sh
# Installs the build into a temporary prefix and runs the installed programs on an example
# package from a directory elsewhere: each must find its own resources from where it is installed.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install test: $*" >&2; exit 1; }
for file in bin/KestrinThumbnail bin/KestrinPreview bin/kestrin-info \
    share/kestrin-previews/KestrinThumbnail/Info.json share/kestrin-previews/KestrinPreview/Info.json \
    share/kestrin-previews/KestrinPreview/pl.lproj/Localizable.mo share/man/man1/KestrinThumbnail.1; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
if [ -f "$build/thumbnail/kestrin.thumbnailer" ]; then
    entry=$prefix/share/thumbnailers/kestrin.thumbnailer
    [ -f "$entry" ] || fail "the thumbnailer entry was not installed"
    grep -q "^Exec=.*KestrinThumbnail -s %s %u %o$" "$entry" || fail "the thumbnailer entry has no Exec line"
fi

package=$source/examples/Lighthouse.kbook
cd "$prefix"
bin/KestrinThumbnail -s 128 "file://$package" thumbnail.png || fail "KestrinThumbnail failed"
bin/KestrinPreview "$package" card.png || fail "KestrinPreview failed"
[ -s thumbnail.png ] && [ -s card.png ] || fail "no output"
LANGUAGE=pl LC_ALL= LC_NUMERIC= LANG= bin/kestrin-info "$package" | grep -q '"pageLabel":"1234 strony"' ||
    fail "kestrin-info did not find its Polish string table"

# A folder that is no book package: refused at once, nothing written.
mkdir plain-folder
if bin/KestrinThumbnail -s 128 plain-folder refused.png 2>/dev/null; then fail "a plain folder was accepted"; fi
[ ! -e refused.png ] || fail "output written for a plain folder"
echo "install test: passed"
