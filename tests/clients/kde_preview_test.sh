#!/bin/sh
# Shows books to KDE's preview job (Dolphin's) through the KDE plugin, as a person who installed
# the programs and the plugin would see them: the build is installed into a temporary directory
# and bound over the prefix it was configured for, in mount and process namespaces of the test's
# own, so the machine stays as it was and everything KDE starts ends with the test. HOME, the
# caches and the session bus are the test's own too.
# Usage: kde_preview_test.sh CLIENT BUILD_DIR SOURCE_DIR [SANITIZER_RUNTIMES]
# CLIENT is the built kde-preview-client; SANITIZER_RUNTIMES, for a build with sanitizers, the
# run-time libraries that KDE's programs load first so that they can load the plugin.
set -eu
client=$1 build=$2 source=$3 runtimes=${4:-}

fail() { echo "KDE preview test: $*" >&2; exit 1; }

if [ -z "${KESTRIN_IN_NAMESPACES:-}" ]; then
    # As root mount and process namespaces of its own; otherwise also a user namespace, in which
    # the test is root.
    flags="--mount --pid --fork --mount-proc"
    [ "$(id -u)" -eq 0 ] || flags="$flags --map-root-user"
    KESTRIN_IN_NAMESPACES=1 exec unshare $flags --propagation private sh "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/install" >/dev/null
plugin=$(find "$work/install" -name kestrinthumbnail.so)
[ -n "$plugin" ] || fail "the build installs no KDE plugin"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
case $prefix in
    /usr/?* | /opt/?*) ;;
    *) fail "the build is configured for $prefix; this test needs one below /usr or /opt, such as /usr/local" ;;
esac
[ -d "$prefix" ] || fail "$prefix does not exist to install over"
mount --bind "$work/install" "$prefix"
program=$prefix/bin/KestrinThumbnail
# Below a prefix other than Qt's own, Qt finds the plugin where QT_PLUGIN_PATH says.
plugins=$(dirname "$(dirname "$(dirname "$plugin")")")
export QT_PLUGIN_PATH="$prefix${plugins#"$work/install"}"

mkdir "$work/home" "$work/runtime" "$work/books" "$work/books/plain"
chmod 700 "$work/runtime"
cp -R "$source/examples/Lighthouse.kbook" "$source/examples/Draft.kbook" "$work/books/"
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work"
export QT_QPA_PLATFORM=offscreen KESTRIN_TEST_BOOKS="$work/books" KESTRIN_TEST_PROGRAM="$program"
if [ -n "$runtimes" ]; then
    # KDE's programs were not built to be checked, and what they leak at exit is not the build's.
    export LD_PRELOAD="$runtimes" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fi
cd "$work"
timeout 300 dbus-run-session -- "$client" --gtest_filter='-KdePreviewStoppedProgram.*'

# A program that stops as soon as it starts, in place of the installed one.
printf '#!/bin/sh\nkill -STOP $$\n' >"$work/stopping"
chmod +x "$work/stopping"
mv -f "$work/stopping" "$work/install/bin/KestrinThumbnail"
timeout 300 dbus-run-session -- "$client" --gtest_filter='KdePreviewStoppedProgram.*'
