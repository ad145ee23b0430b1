"""Thunar's thumbnail service, tumbler, driven over D-Bus: tumblerd started and stopped here, its
answers recorded by request, and requests made as Thunar makes them for the items in view."""
import contextlib
import glob
import hashlib
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.freedesktop.thumbnails.Thumbnailer1"
OBJECT = "/org/freedesktop/thumbnails/Thumbnailer1"
WAIT_SECONDS = 60
# Thunar asks for the items in view in small batches as they appear, in the flavour of its zoom
# level and, while the zoom settles, in the next one; each request again a moment later when the
# view is redrawn. All through the "foreground" scheduler.
THUNAR_FLAVOURS = ("normal", "large")
THUNAR_BATCH = 4
THUNAR_BATCH_SECONDS = 0.02
THUNAR_REPEAT_SECONDS = 0.01


def run_until(done, seconds):
    """Runs the main loop until done() holds or the time is up; whether done() holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        context.iteration(False) or time.sleep(0.005)
    return done()


def cached_thumbnail(uri, flavour):
    """Where the thumbnail of `uri` is kept, by the freedesktop thumbnail convention."""
    name = hashlib.md5(uri.encode()).hexdigest() + ".png"
    return os.path.join(GLib.get_user_cache_dir(), "thumbnails", flavour, name)


class Tumbler:
    """A session bus connection to tumblerd and every answer it gave, by request handle."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.answers = {}
        self.bus.signal_subscribe(None, SERVICE, None, OBJECT, None, Gio.DBusSignalFlags.NONE,
                                  self._record)

    def _record(self, connection, sender, path, interface, signal, parameters):
        values = parameters.unpack()
        self.answers.setdefault(values[0], {"Ready": [], "Error": [], "Finished": []})
        self.answers[values[0]].setdefault(signal, []).append(values)

    def _call(self, method, arguments, reply_type):
        return self.bus.call_sync(SERVICE, OBJECT, SERVICE, method, arguments,
                                  GLib.VariantType(reply_type), Gio.DBusCallFlags.NONE, -1,
                                  None).unpack()

    def has_owner(self):
        return self.bus.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", GLib.Variant("(s)", (SERVICE,)), GLib.VariantType("(b)"),
            Gio.DBusCallFlags.NONE, -1, None).unpack()[0]

    def flavours(self):
        return self._call("GetFlavors", None, "(as)")[0]

    def queue(self, uris, mime_type, flavour, scheduler="default"):
        """Asks for the thumbnails of `uris` in `flavour`; the request's handle."""
        arguments = GLib.Variant("(asasssu)",
                                 (uris, [mime_type] * len(uris), flavour, scheduler, 0))
        return self._call("Queue", arguments, "(u)")[0]

    def finished(self, handles):
        return all(self.answers.get(handle, {}).get("Finished") for handle in handles)

    def queue_as_thunar(self, uris, mime_type):
        """Asks for `uris` as Thunar asks for the items that come into view; the handles."""
        handles = []
        for start in range(0, len(uris), THUNAR_BATCH):
            batch = uris[start:start + THUNAR_BATCH]
            for pause in (THUNAR_REPEAT_SECONDS, THUNAR_BATCH_SECONDS - THUNAR_REPEAT_SECONDS):
                handles += [self.queue(batch, mime_type, flavour, "foreground")
                            for flavour in THUNAR_FLAVOURS]
                run_until(lambda: False, pause)
        return handles


def lost(uris):
    """The URIs of which a flavour that Thunar asked for has no cached thumbnail."""
    return [uri for uri in uris
            if not all(os.path.exists(cached_thumbnail(uri, flavour))
                       for flavour in THUNAR_FLAVOURS)]


def tumblerd_path():
    found = sorted(glob.glob("/usr/lib/*/tumbler-1/tumblerd"))
    if not found:
        sys.exit("tumbler: tumblerd is not installed (scripts/install-deps.sh --dev installs it)")
    return found[0]


@contextlib.contextmanager
def running():
    """tumblerd on the session bus for as long as the block runs; the Tumbler that talks to it."""
    tumbler = Tumbler()
    daemon = subprocess.Popen([tumblerd_path()])
    try:
        if not run_until(lambda: daemon.poll() is not None or tumbler.has_owner(), WAIT_SECONDS) \
                or daemon.poll() is not None:
            sys.exit(f"tumbler: tumblerd did not take {SERVICE} on the bus")
        yield tumbler
    finally:
        daemon.terminate()
        try:
            daemon.wait(10)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()
