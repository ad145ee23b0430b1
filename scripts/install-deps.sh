#!/bin/sh
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/install-deps.sh [--dev]   (--dev adds the compiler cache, the fuzzing, benchmark
# and formatting tools, chafa for the terminal previewer, and the desktop thumbnail clients that
# the tests drive: Thunar's tumbler, the factories of GNOME Files, Nemo and Caja with Python's
# GObject bindings, bubblewrap and a session bus, and the KDE Frameworks that build the KDE plugin
# with KDE's thumbnail worker, which loads it)
set -eu

packages="g++ cmake ninja-build pkg-config gettext
rapidjson-dev libsimdjson-dev libssl-dev libicu-dev libpng-dev libjpeg-dev zlib1g-dev libdeflate-dev
libgdk-pixbuf-2.0-dev libcairo2-dev libpixman-1-dev libpango1.0-dev libseccomp-dev libcap-dev
libtumbler-1-dev
fonts-dejavu-core fonts-droid-fallback webp-pixbuf-loader
libgtest-dev libgmock-dev poppler-utils librsvg2-bin scdoc"
if [ "${1:-}" = "--dev" ]; then
    packages="$packages ccache clang clang-format libclang-rt-14-dev hyperfine libgdk-pixbuf2.0-bin time
chafa tumbler gir1.2-gnomedesktop-3.0 gir1.2-cinnamondesktop-3.0 gir1.2-matedesktop-2.0
mate-desktop-common gir1.2-gdkpixbuf-2.0 python3-gi bubblewrap dbus mount
extra-cmake-modules libkf5kio-dev kio-extras"
fi

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing
