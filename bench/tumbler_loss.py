"""How many thumbnails tumbler keeps when asked as Thunar asks for the items in view, for books
and for two comparisons: an image type through a .thumbnailer entry that runs
gdk-pixbuf-thumbnailer, and JPEGs through tumbler's own plugins.

Usage: tumbler_loss.py EXAMPLES [ROUNDS [ITEMS]]   (under dbus-run-session, with a private HOME
and XDG_DATA_DIRS that reach the installed entry: tests/clients/desktop_clients_test.sh
tumbler-loss BUILD SOURCE runs it so)

Prints, for each kind and round, how many items lost a thumbnail that Thunar asked for.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "clients"))

import gi  # noqa: E402

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

import tumbler_service  # noqa: E402

HARNESS_TYPE = "image/x-kestrin-harness"
HARNESS_ENTRY = f"""[Thumbnailer Entry]
Exec=/usr/bin/gdk-pixbuf-thumbnailer -s %s %u %o
MimeType={HARNESS_TYPE};
"""

examples = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
items = int(sys.argv[3]) if len(sys.argv) > 3 else 60


def photo(path, kind):
    image = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 1200, 900)
    image.fill(0x3070a0ff)
    image.savev(path, kind, [], [])
    return path


def shelf(directory, kind):
    """`items` copies of one item of `kind`: their URIs and the type Thunar names them by."""
    if kind == "books":
        original, mime_type = os.path.join(examples, "Lighthouse.kbook"), "inode/directory"
    elif kind == "entry":
        original, mime_type = photo(os.path.join(directory, "original"), "png"), HARNESS_TYPE
    else:
        original, mime_type = photo(os.path.join(directory, "original"), "jpeg"), "image/jpeg"
    uris = []
    for index in range(items):
        copy = os.path.join(directory, f"item{index:03}")
        (shutil.copytree if os.path.isdir(original) else shutil.copyfile)(original, copy)
        uris.append(Gio.File.new_for_path(copy).get_uri())
    return uris, mime_type


entries = os.path.join(GLib.get_user_data_dir(), "thumbnailers")
os.makedirs(entries, exist_ok=True)
with open(os.path.join(entries, "kestrin-harness.thumbnailer"), "w") as stream:
    stream.write(HARNESS_ENTRY)

print(f"items lost of {items}, per round of requests as Thunar makes them "
      f"({'+'.join(tumbler_service.THUNAR_FLAVOURS)}, again after "
      f"{tumbler_service.THUNAR_REPEAT_SECONDS * 1000:.0f} ms, batches of "
      f"{tumbler_service.THUNAR_BATCH} every {tumbler_service.THUNAR_BATCH_SECONDS * 1000:.0f} ms)")
with tumbler_service.running() as tumbler, tempfile.TemporaryDirectory() as scratch:
    for kind in ("books", "entry", "jpeg"):
        losses = []
        for round_ in range(rounds):
            shutil.rmtree(os.path.join(GLib.get_user_cache_dir(), "thumbnails"),
                          ignore_errors=True)
            directory = tempfile.mkdtemp(dir=scratch)
            uris, mime_type = shelf(directory, kind)
            handles = tumbler.queue_as_thunar(uris, mime_type)
            if not tumbler_service.run_until(lambda: tumbler.finished(handles), 600):
                sys.exit(f"tumbler: {kind}: requests not finished")
            losses.append(len(tumbler_service.lost(uris)))
        print(f"{kind:6} {' '.join(str(loss) for loss in losses)}", flush=True)
