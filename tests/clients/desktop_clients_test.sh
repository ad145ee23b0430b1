#!/bin/sh
# Shows books to a desktop file manager's thumbnailer as a person who installed the programs with
# their .thumbnailer entry would: CLIENT is gnome (GNOME Files' factory, which runs the entry in
# bubblewrap), nemo or caja (their factories), or tumbler (Thunar's thumbnail service).
# The build is installed into a temporary directory and bound over the prefix it was configured
# for, in a mount namespace of the test's own, so the machine stays as it was; HOME, the caches
# and the session bus are the test's own too. Every daemon is started and stopped here.
# Usage: desktop_clients_test.sh CLIENT BUILD_DIR SOURCE_DIR
set -eu
client=$1 build=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which has the GObject bindings, whatever python3 comes first on PATH.
python=/usr/bin/python3

fail() { echo "desktop clients test ($client): $*" >&2; exit 1; }

if [ -z "${KESTRIN_IN_MOUNT_NAMESPACE:-}" ]; then
    # As root a mount namespace of its own; otherwise also a user namespace, in which the test
    # is root.
    flags=--mount
    [ "$(id -u)" -eq 0 ] || flags="--mount --map-root-user"
    KESTRIN_IN_MOUNT_NAMESPACE=1 exec unshare $flags --propagation private sh "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/install" >/dev/null
entry=$work/install/share/thumbnailers/kestrin.thumbnailer
[ -f "$entry" ] || fail "the build installs no thumbnailer entry"
program=$(sed -n 's/^TryExec=//p' "$entry")
prefix=${program%/bin/KestrinThumbnail}
# GNOME's sandbox shows the thumbnailer nothing of the system but /usr.
case $prefix in
    /usr/?*) ;;
    *) fail "the build is configured for $prefix; these tests need a prefix below /usr, such as /usr/local" ;;
esac
[ -d "$prefix" ] || fail "$prefix does not exist to install over"
mount --bind "$work/install" "$prefix"

mkdir "$work/home"
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$prefix/share:/usr/share"
export TMPDIR="$work"
cd "$work"
case $client in
    gnome | nemo | caja)
        timeout 600 "$python" "$here/thumbnail_factories.py" "$client" "$program" "$source/examples"
        # The same install under /opt, with an entry that names it there, alone.
        mount -t tmpfs tmpfs /opt
        mkdir /opt/kestrin "$work/opt-entry" "$work/opt-entry/thumbnailers"
        mount --bind "$work/install" /opt/kestrin
        sed "s,$prefix/,/opt/kestrin/,g" "$entry" >"$work/opt-entry/thumbnailers/kestrin.thumbnailer"
        XDG_DATA_DIRS="$work/opt-entry:/usr/share" timeout 600 "$python" "$here/thumbnail_factories.py" \
            "$client" /opt/kestrin/bin/KestrinThumbnail "$source/examples" --outside-usr ;;
    tumbler | tumbler-loss)
        # tumblerd loads plugins only from its own folder: the built plugin joins a copy of it.
        plugin=$(find "$work/install" -name tumbler-kestrin-thumbnailer.so)
        if [ -n "$plugin" ]; then
            plugins=$(ls -d /usr/lib/*/tumbler-1/plugins | head -n 1)
            cp -a "$plugins" "$work/plugins"
            cp "$plugin" "$work/plugins/"
            mount --bind "$work/plugins" "$plugins"
        fi ;;
    *) fail "no such client" ;;
esac
case $client in
    tumbler)
        timeout 600 dbus-run-session -- "$python" "$here/tumbler.py" "$program" "$source/examples" ;;
    tumbler-loss)
        timeout 1800 dbus-run-session -- "$python" "$source/bench/tumbler_loss.py" "$source/examples" \
            ${KESTRIN_LOSS_ROUNDS:-3} ${KESTRIN_LOSS_ITEMS:-60} ;;
esac
