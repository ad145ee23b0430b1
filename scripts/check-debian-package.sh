#!/bin/sh
# Builds the Debian packages from a copy of the checkout as a user does (apt-get build-dep,
# dpkg-buildpackage), checks every .deb with lintian (no error, no warning), then installs them
# with apt in a mount namespace of this script's own, whose /usr, /etc and /var are overlays that
# vanish with it, so the machine stays as it was. There the programs run from /usr/bin on the
# examples, GNOME's thumbnail factory shows the covers through the installed entry, and apt's
# removal leaves no file of the packages. An empty /usr/local hides any build installed there.
# Where no mount namespace can be had, the package is unpacked into a temporary root instead and
# the programs run from there.
# Usage: scripts/check-debian-package.sh
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
self=$source/scripts/$(basename "$0")
fail() { echo "debian package check: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# check_programs BIN WORK: the programs in BIN draw the examples, and refuse a plain folder with
# status 1, writing nothing.
check_programs() {
    bin=$1 out=$2/programs
    mkdir "$out" "$out/plain"
    "$bin/KestrinThumbnail" -s 256 "$source/examples/Lighthouse.kbook" "$out/thumbnail.png" ||
        fail "KestrinThumbnail failed"
    "$bin/KestrinPreview" "$source/examples/Draft.kbook" "$out/card.pdf" ||
        fail "KestrinPreview failed"
    [ "$(head -c 8 "$out/thumbnail.png" | od -A n -t x1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
        fail "the thumbnail is no PNG"
    [ "$(head -c 5 "$out/card.pdf")" = "%PDF-" ] || fail "the preview card is no PDF"
    "$bin/kestrin-info" "$source/examples/Lighthouse.kbook" |
        grep -q '"title":"The Lighthouse Keeper"' || fail "kestrin-info did not read the example"
    status=0
    "$bin/KestrinThumbnail" -s 256 "$out/plain" "$out/plain.png" 2>/dev/null || status=$?
    [ "$status" -eq 1 ] || fail "a plain folder gave status $status, not 1"
    [ ! -e "$out/plain.png" ] || fail "a plain folder got a thumbnail"
}

# existing LIST: the paths in LIST that exist.
existing() {
    while IFS= read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
    done <"$1"
}

if [ -n "${KESTRIN_DEBIAN_WORK:-}" ]; then
    # In the mount namespace: the packages' install and removal touch only the overlays.
    work=$KESTRIN_DEBIAN_WORK
    mount -t tmpfs tmpfs "$work/layers"
    for dir in usr etc var; do
        mkdir "$work/layers/$dir" "$work/layers/$dir.work"
        mount -t overlay overlay \
            -o "lowerdir=/$dir,upperdir=$work/layers/$dir,workdir=$work/layers/$dir.work" "/$dir"
    done
    mount -t tmpfs tmpfs /usr/local

    existing "$work/paths" >"$work/before"
    DEBIAN_FRONTEND=noninteractive xargs -d '\n' apt-get install -y -q -o DPkg::Lock::Timeout=900 \
        <"$work/debs" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "apt-get install failed"; }
    [ "$(command -v KestrinThumbnail)" = /usr/bin/KestrinThumbnail ] ||
        fail "KestrinThumbnail is not found in /usr/bin"
    check_programs /usr/bin "$work"
    mkdir "$work/home"
    HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config \
        XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=/usr/share TMPDIR=$work \
        timeout 600 /usr/bin/python3 "$source/tests/clients/thumbnail_factories.py" gnome \
        /usr/bin/KestrinThumbnail "$source/examples" ||
        fail "GNOME's thumbnail factory showed no covers"

    DEBIAN_FRONTEND=noninteractive xargs -d '\n' apt-get remove -y -q -o DPkg::Lock::Timeout=900 \
        <"$work/names" >"$work/remove.log" 2>&1 ||
        { cat "$work/remove.log" >&2; fail "apt-get remove failed"; }
    existing "$work/paths" >"$work/after"
    left=$(comm -13 "$work/before" "$work/after")
    [ -z "$left" ] || fail "apt-get remove left: $left"
    exit 0
fi

# The build runs in a fixed folder, so that a compiler cache finds its objects again; one check
# at a time.
base=${TMPDIR:-/tmp}/kestrin-previews-debian
exec 9>"$base.lock"
flock 9
rm -rf "$base"
mkdir "$base"
trap 'rm -rf "$base" "$base.lock"' EXIT
work=$base/build

# The checkout as it is, committed or not; dpkg-buildpackage writes into the tree and beside it.
mkdir "$work"
(cd "$source" && git ls-files -co --exclude-standard | while IFS= read -r file; do
    if [ -e "$file" ] || [ -L "$file" ]; then echo "$file"; fi
done | xargs -d '\n' cp -P --parents -t "$work") || fail "could not copy the checkout"
cd "$work"

DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -q -o DPkg::Lock::Timeout=900 ./ \
    >"$base/build-dep.log" 2>&1 ||
    { cat "$base/build-dep.log" >&2; fail "apt-get build-dep failed"; }
if command -v ccache >/dev/null 2>&1; then
    # dh gives the build a HOME of its own, so the cache is named here.
    CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)} PATH=/usr/lib/ccache:$PATH
    export CCACHE_DIR PATH
fi
DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b \
    >"$base/build.log" 2>&1 ||
    { tail -n 150 "$base/build.log" >&2; fail "dpkg-buildpackage failed"; }
grep -E "tests passed|tests failed" "$base/build.log" || true

ls "$base"/*.deb >"$base/all-debs"
xargs -d '\n' lintian --fail-on error,warning <"$base/all-debs" ||
    fail "lintian found errors or warnings"
echo "lintian: no errors, no warnings"

grep -v -- '-dbgsym_' "$base/all-debs" >"$base/debs"
# The images module links libdeflate statically: the package names the source it was built with.
dpkg-deb -f "$(grep -- '/kestrin-previews_' "$base/debs")" Built-Using | grep -q '^libdeflate (= ' ||
    fail "kestrin-previews names no libdeflate source in Built-Using"
# Only the KDE plugin's package may pull in KDE's libraries: GNOME, Xfce, Cinnamon and MATE users
# never get them.
grep -v -- '-kde_' "$base/debs" >"$base/desktop-debs"
while IFS= read -r deb; do
    ! dpkg-deb -f "$deb" Depends | grep -qE 'libkf5|libqt5' ||
        fail "$(basename "$deb") depends on KDE's libraries"
done <"$base/desktop-debs"
while IFS= read -r deb; do
    echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
    dpkg-deb -f "$deb" Installed-Size Depends Recommends
done <"$base/debs"
while IFS= read -r deb; do
    dpkg-deb -f "$deb" Package
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$'
done <"$base/debs" >"$base/listing"
grep -v '^/' "$base/listing" >"$base/names"
grep '^/' "$base/listing" | sort -u >"$base/paths"

if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    mkdir "$base/layers"
    KESTRIN_DEBIAN_WORK=$base unshare --mount --propagation private sh "$self"
    echo "debian package check: installed, ran from /usr (GNOME's factory too) and removed: passed"
else
    deb=$(grep '/kestrin-previews_' "$base/debs")
    dpkg-deb -x "$deb" "$base/root"
    check_programs "$base/root/usr/bin" "$base"
    echo "debian package check: no mount namespace to install in; the programs ran unpacked: passed"
fi
