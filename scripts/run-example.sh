#!/bin/sh
# Builds the programs and runs them on the example packages: prints each record, and writes a
# preview card and a thumbnail of each into out/. Installs missing Debian packages first.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin=build/release
mkdir -p out
for package in examples/*.kbook; do
    name=$(basename "$package" .kbook)
    "$bin/tools/kestrin-info" --why "$package"
    "$bin/preview/KestrinPreview" "$package" "out/$name-card.png"
    "$bin/thumbnail/KestrinThumbnail" -s 256 "$package" "out/$name-thumbnail.png"
done
echo "Wrote the preview cards and thumbnails in out/:"
ls out
