"""Thunar's thumbnail service, tumbler, asked for folder thumbnails as Thunar asks it: over D-Bus,
flavour large, type inode/directory, for a book with a cover image, a book with a drawn cover and
a plain folder.

Usage: tumbler.py PROGRAM EXAMPLES   (on a session bus of its own: under dbus-run-session)

PROGRAM is the installed KestrinThumbnail that the entry names; EXAMPLES the example packages.
The caller gives the process a private HOME and XDG_CACHE_HOME, and XDG_DATA_DIRS that reach the
installed entry. tumblerd is started here and stopped at the end.
"""
import glob
import hashlib
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

import books  # noqa: E402

SERVICE = "org.freedesktop.thumbnails.Thumbnailer1"
OBJECT = "/org/freedesktop/thumbnails/Thumbnailer1"
FOLDER_TYPE = "inode/directory"
WAIT_SECONDS = 60

program, examples = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run_until(done, seconds):
    """Runs the main loop until done() holds or the time is up; whether done() holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        context.iteration(False) or time.sleep(0.02)
    return done()


def has_owner(bus):
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (SERVICE,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def pixels(pixbuf):
    return (pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_has_alpha(),
            pixbuf.get_rowstride(), pixbuf.read_pixel_bytes().get_data())


def drawn_directly(path, scratch):
    """The program's own 256-pixel thumbnail, run from the command line."""
    output = os.path.join(scratch, os.path.basename(path) + ".png")
    subprocess.run([program, "-s", "256", path, output], check=True)
    return GdkPixbuf.Pixbuf.new_from_file(output)


def cached_thumbnail(uri):
    """Where the thumbnail of `uri` is kept, by the freedesktop thumbnail convention."""
    name = hashlib.md5(uri.encode()).hexdigest() + ".png"
    return os.path.join(GLib.get_user_cache_dir(), "thumbnails", "large", name)


def tumblerd():
    found = sorted(glob.glob("/usr/lib/*/tumbler-1/tumblerd"))
    if not found:
        sys.exit("tumbler: tumblerd is not installed (scripts/install-deps.sh --dev installs it)")
    return found[0]


with tempfile.TemporaryDirectory() as scratch:
    shelf = books.make(examples, tempfile.mkdtemp(dir=scratch))
    uris = {name: Gio.File.new_for_path(path).get_uri() for name, path in shelf.items()}
    asked = ["Lighthouse.kbook", "Draft.kbook", "plain"]

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    ready, errors, finished = [], [], []

    def on_signal(connection, sender, path, interface, signal, parameters):
        values = parameters.unpack()
        if signal == "Ready":
            ready.extend(values[1])
        elif signal == "Error":
            errors.append(values)
        elif signal == "Finished":
            finished.append(values[0])

    bus.signal_subscribe(None, SERVICE, None, OBJECT, None, Gio.DBusSignalFlags.NONE, on_signal)

    daemon = subprocess.Popen([tumblerd()])
    try:
        if not run_until(lambda: daemon.poll() is not None or has_owner(bus), WAIT_SECONDS) \
                or daemon.poll() is not None:
            sys.exit(f"tumbler: tumblerd did not take {SERVICE} on the bus")
        reply = bus.call_sync(
            SERVICE, OBJECT, SERVICE, "Queue",
            GLib.Variant("(asasssu)", ([uris[name] for name in asked],
                                       [FOLDER_TYPE] * len(asked), "large", "default", 0)),
            GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
        handle = reply.unpack()[0]
        check(run_until(lambda: handle in finished, WAIT_SECONDS),
              f"no Finished signal within {WAIT_SECONDS} s")
    finally:
        daemon.terminate()
        try:
            daemon.wait(10)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()

    failed = {uri: message for _, failed_uris, _, message in errors for uri in failed_uris}
    for name in ("Lighthouse.kbook", "Draft.kbook"):
        uri = uris[name]
        if not check(uri in ready, f"{name}: not ready: {failed.get(uri, 'no answer')}"):
            continue
        thumbnail = GdkPixbuf.Pixbuf.new_from_file(cached_thumbnail(uri))
        check(pixels(thumbnail) == pixels(drawn_directly(shelf[name], scratch)),
              f"{name}: not the cover that the program draws from the command line")
        # Freshness is judged by the package folder's own time (tumbler writes it to the
        # microsecond).
        dated = float(thumbnail.get_option("tEXt::Thumb::MTime") or "nan")
        check(abs(dated - os.stat(shelf[name]).st_mtime) < 1e-3,
              f"{name}: the thumbnail is not dated by the package folder's time")
    check(uris["plain"] in failed, "plain folder: no Error signal")
    check(uris["plain"] not in ready, "plain folder: a Ready signal")
    check(not os.path.exists(cached_thumbnail(uris["plain"])), "plain folder: a thumbnail")

for failure in failures:
    print(f"tumbler: {failure}", file=sys.stderr)
print(f"tumbler: {'failed' if failures else 'passed'}")
sys.exit(1 if failures else 0)
