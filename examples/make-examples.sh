#!/bin/sh
# Writes the example book packages next to this script. The preview caches hold the SHA-256 of
# the book and styles files as they are written here, so run this again after editing either.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

digest() { sha256sum "$1" | cut -d' ' -f1; }

# $1 package, $2 page count: a preview cache that matches the package's current files.
write_cache() {
    book_hash=$(digest "$1/book.json")
    if [ -e "$1/styles/book.css" ]; then styles_hash=$(digest "$1/styles/book.css")
    else styles_hash=$(printf '' | sha256sum | cut -d' ' -f1); fi
    cat > "$1/.kestrin-preview.json" <<JSON
{"version": 1, "source": {"bookHash": "$book_hash", "stylesHash": "$styles_hash", "measuredBy": "Kestrin 3.2"}, "pageCount": $2}
JSON
}

manifest() {
    cat > "$1/manifest.json" <<'JSON'
{
  "version": "1",
  "bookFile": "book.json",
  "stylesFile": "styles/book.css",
  "assetsDir": "assets"
}
JSON
}

# A book with its own cover and a fresh preview cache.
pkg="$here/Lighthouse.kbook"
rm -rf "$pkg"
mkdir -p "$pkg/assets/images" "$pkg/styles"
manifest "$pkg"
cp "$here/art/lighthouse-cover.jpg" "$pkg/assets/images/cover.jpg"
cat > "$pkg/styles/book.css" <<'CSS'
body { font-family: "Libertinus Serif", serif; font-size: 11pt; line-height: 1.4; }
h1 { font-size: 24pt; margin-top: 30%; text-align: center; }
p + p { text-indent: 1.5em; }
CSS
cat > "$pkg/book.json" <<'JSON'
{
  "metadata": {
    "title": "The Lighthouse Keeper",
    "authorName": "Marta Nováková",
    "coverImageAssetId": "cover",
    "language": "en"
  },
  "assets": [
    {"id": "cover", "filename": "images/cover.jpg", "kind": "image"},
    {"id": "map", "filename": "images/map.png", "kind": "image"}
  ],
  "chapters": [
    {"title": "The Light", "paragraphs": ["Every night at dusk Elin climbed the hundred and twelve steps.", "The lamp answered the sea with its slow, patient blink."]},
    {"title": "The Storm", "paragraphs": ["It came from the north, as the old keeper had said it would: \"wait for the third wave\"."]}
  ]
}
JSON
write_cache "$pkg" 1234

# A first draft: no cover image and no page count measured yet.
pkg="$here/Draft.kbook"
rm -rf "$pkg"
mkdir -p "$pkg"
manifest "$pkg"
cat > "$pkg/book.json" <<'JSON'
{
  "metadata": {"title": "Notes from a Northern Harbour", "authorName": "Jón Sigurðsson"},
  "chapters": [{"title": "Chapter One", "paragraphs": ["The harbour froze early that year."]}]
}
JSON
