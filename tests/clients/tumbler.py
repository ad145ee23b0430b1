"""Thunar's thumbnail service, tumbler, asked for folder thumbnails as Thunar asks it: over D-Bus,
type inode/directory, for a book with a cover image, a book with a drawn cover and a plain folder,
in every flavour that tumbler offers (Thunar asks for normal, large, x-large or xx-large).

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
from drawn import drawn_directly, pixels  # noqa: E402

SERVICE = "org.freedesktop.thumbnails.Thumbnailer1"
OBJECT = "/org/freedesktop/thumbnails/Thumbnailer1"
FOLDER_TYPE = "inode/directory"
# The flavours that a file manager may ask for, and their sizes.
FLAVOURS = {"normal": 128, "large": 256, "x-large": 512, "xx-large": 1024}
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


def cached_thumbnail(uri, flavour):
    """Where the thumbnail of `uri` is kept, by the freedesktop thumbnail convention."""
    name = hashlib.md5(uri.encode()).hexdigest() + ".png"
    return os.path.join(GLib.get_user_cache_dir(), "thumbnails", flavour, name)


def tumblerd():
    found = sorted(glob.glob("/usr/lib/*/tumbler-1/tumblerd"))
    if not found:
        sys.exit("tumbler: tumblerd is not installed (scripts/install-deps.sh --dev installs it)")
    return found[0]


def queue(bus, uris, flavour):
    """Asks for the thumbnails of `uris` in `flavour`, as Thunar does; the request's handle."""
    reply = bus.call_sync(
        SERVICE, OBJECT, SERVICE, "Queue",
        GLib.Variant("(asasssu)", (uris, [FOLDER_TYPE] * len(uris), flavour, "default", 0)),
        GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def flavours(bus):
    reply = bus.call_sync(SERVICE, OBJECT, SERVICE, "GetFlavors", None, GLib.VariantType("(as)"),
                          Gio.DBusCallFlags.NONE, -1, None)
    return [flavour for flavour in FLAVOURS if flavour in reply.unpack()[0]]


def check_answers(flavour, answers, shelf, uris, scratch):
    """Each book's cover is the one the program draws, kept where the convention says; the plain
    folder gets an Error and no thumbnail."""
    failed = {uri: message for _, uris_, _, message in answers["Error"] for uri in uris_}
    ready = [uri for _, uris_ in answers["Ready"] for uri in uris_]
    for name in ("Lighthouse.kbook", "Draft.kbook"):
        uri = uris[name]
        if not check(uri in ready,
                     f"{name} ({flavour}): not ready: {failed.get(uri, 'no answer')}"):
            continue
        thumbnail = GdkPixbuf.Pixbuf.new_from_file(cached_thumbnail(uri, flavour))
        direct = drawn_directly(program, shelf[name], FLAVOURS[flavour], scratch)
        check(pixels(thumbnail) == pixels(direct),
              f"{name} ({flavour}): not the cover that the program draws from the command line")
        # Freshness is judged by the package folder's own time (tumbler writes it to the
        # microsecond).
        dated = float(thumbnail.get_option("tEXt::Thumb::MTime") or "nan")
        check(abs(dated - os.stat(shelf[name]).st_mtime) < 1e-3,
              f"{name} ({flavour}): the thumbnail is not dated by the package folder's time")
    check(uris["plain"] in failed, f"plain folder ({flavour}): no Error signal")
    check(uris["plain"] not in ready, f"plain folder ({flavour}): a Ready signal")
    check(not os.path.exists(cached_thumbnail(uris["plain"], flavour)),
          f"plain folder ({flavour}): a thumbnail")


with tempfile.TemporaryDirectory() as scratch:
    shelf = books.make(examples, tempfile.mkdtemp(dir=scratch))
    uris = {name: Gio.File.new_for_path(path).get_uri() for name, path in shelf.items()}
    asked = [uris[name] for name in ("Lighthouse.kbook", "Draft.kbook", "plain")]

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # What tumbler answered, by request handle and signal.
    answers = {}

    def on_signal(connection, sender, path, interface, signal, parameters):
        values = parameters.unpack()
        answers.setdefault(values[0], {"Ready": [], "Error": [], "Finished": []})
        answers[values[0]].setdefault(signal, []).append(values)

    bus.signal_subscribe(None, SERVICE, None, OBJECT, None, Gio.DBusSignalFlags.NONE, on_signal)

    daemon = subprocess.Popen([tumblerd()])
    try:
        if not run_until(lambda: daemon.poll() is not None or has_owner(bus), WAIT_SECONDS) \
                or daemon.poll() is not None:
            sys.exit(f"tumbler: tumblerd did not take {SERVICE} on the bus")
        offered = flavours(bus)
        check("large" in offered, f"tumbler offers no large flavour, only {offered}")
        for flavour in offered:
            handle = queue(bus, asked, flavour)
            if check(run_until(lambda: answers.get(handle, {}).get("Finished"), WAIT_SECONDS),
                     f"{flavour}: no Finished signal within {WAIT_SECONDS} s"):
                check_answers(flavour, answers[handle], shelf, uris, scratch)
    finally:
        daemon.terminate()
        try:
            daemon.wait(10)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()

for failure in failures:
    print(f"tumbler: {failure}", file=sys.stderr)
print(f"tumbler: {'failed' if failures else 'passed'}")
sys.exit(1 if failures else 0)
