"""Thunar's thumbnail service, tumbler, asked for folder thumbnails as Thunar asks it: over D-Bus,
type inode/directory, for a book with a cover image, a book with a drawn cover and a plain folder,
in every flavour that tumbler offers (Thunar asks for normal, large, x-large or xx-large); then
for a shelf of books that come into view together, in the requests that Thunar makes for them.

Usage: tumbler.py PROGRAM EXAMPLES   (on a session bus of its own: under dbus-run-session)

PROGRAM is the installed KestrinThumbnail that the entry names; EXAMPLES the example packages.
The caller gives the process a private HOME and XDG_CACHE_HOME, and XDG_DATA_DIRS that reach the
installed entry. tumblerd is started here and stopped at the end.
"""
import os
import sys
import tempfile

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio  # noqa: E402

import books  # noqa: E402
import tumbler_service  # noqa: E402
from drawn import drawn_directly, pixels  # noqa: E402
from tumbler_service import WAIT_SECONDS, cached_thumbnail, run_until  # noqa: E402

FOLDER_TYPE = "inode/directory"
# The flavours that a file manager may ask for, and their sizes.
FLAVOURS = {"normal": 128, "large": 256, "x-large": 512, "xx-large": 1024}
# Books on a shelf that Thunar shows at once.
SHELF_SIZE = 16

program, examples = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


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


def check_shelf(tumbler, scratch):
    """Books that come into view together, asked for as Thunar asks: each keeps its thumbnails."""
    shelf = tempfile.mkdtemp(dir=scratch)
    uris = []
    for index in range(SHELF_SIZE):
        book = books.titled_copy(os.path.join(examples, "Draft.kbook"), f"Volume {index}", shelf,
                                 f"Volume{index:02}.kbook")
        uris.append(Gio.File.new_for_path(book).get_uri())
    handles = tumbler.queue_as_thunar(uris, FOLDER_TYPE)
    if check(run_until(lambda: tumbler.finished(handles), WAIT_SECONDS * 5),
             "shelf: not all requests finished"):
        lost = tumbler_service.lost(uris)
        check(not lost, f"shelf: {len(lost)} of {SHELF_SIZE} books lost a thumbnail")


with tempfile.TemporaryDirectory() as scratch, tumbler_service.running() as tumbler:
    shelf = books.make(examples, tempfile.mkdtemp(dir=scratch))
    uris = {name: Gio.File.new_for_path(path).get_uri() for name, path in shelf.items()}
    asked = [uris[name] for name in ("Lighthouse.kbook", "Draft.kbook", "plain")]
    offered = [flavour for flavour in FLAVOURS if flavour in tumbler.flavours()]
    check("large" in offered, f"tumbler offers no large flavour, only {offered}")
    for flavour in offered:
        handle = tumbler.queue(asked, FOLDER_TYPE, flavour)
        if check(run_until(lambda: tumbler.answers.get(handle, {}).get("Finished"), WAIT_SECONDS),
                 f"{flavour}: no Finished signal within {WAIT_SECONDS} s"):
            check_answers(flavour, tumbler.answers[handle], shelf, uris, scratch)
    check_shelf(tumbler, scratch)

for failure in failures:
    print(f"tumbler: {failure}", file=sys.stderr)
print(f"tumbler: {'failed' if failures else 'passed'}")
sys.exit(1 if failures else 0)
