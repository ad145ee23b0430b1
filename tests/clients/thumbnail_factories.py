"""The thumbnail factories of GNOME Files, Nemo and Caja, driven as those file managers drive them,
on books through the installed .thumbnailer entry.

Usage: thumbnail_factories.py gnome|nemo|caja PROGRAM EXAMPLES [--outside-usr]

PROGRAM is the installed KestrinThumbnail that the entry names; EXAMPLES the example packages.
The caller gives the process a private HOME and XDG_CACHE_HOME. With --outside-usr the entry
names a program installed outside /usr, which GNOME's sandbox cannot run and the others can.
"""
import os
import subprocess
import sys
import tempfile

import gi

import books
from drawn import drawn_directly, pixels

CLIENTS = {
    # file manager: (library namespace, version, sizes it asks for)
    "gnome": ("GnomeDesktop", "3.0", {128: "NORMAL", 256: "LARGE", 512: "XLARGE", 1024: "XXLARGE"}),
    "nemo": ("CinnamonDesktop", "3.0", {128: "NORMAL", 256: "LARGE"}),
    "caja": ("MateDesktop", "2.0", {128: "NORMAL", 256: "LARGE"}),
}
FLAVOURS = {128: "normal", 256: "large", 512: "x-large", 1024: "xx-large"}
FOLDER_TYPE = "inode/directory"
PLACEHOLDER_TITLE = "gnome-desktop-file-to-thumbnail"

client, program, examples = sys.argv[1], sys.argv[2], sys.argv[3]
outside_usr = sys.argv[4:] == ["--outside-usr"]
namespace, version, sizes = CLIENTS[client]
gi.require_version(namespace, version)
from gi.repository import Gio, GLib  # noqa: E402

library = __import__("gi.repository." + namespace, fromlist=[namespace])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def uri_of(path):
    return Gio.File.new_for_path(path).get_uri()


def mtime_of(path):
    return int(os.stat(path).st_mtime)


def generate(factory, path):
    """The factory's thumbnail, or None when it has none (older factories return None, GNOME's
    raises)."""
    try:
        return factory.generate_thumbnail(uri_of(path), FOLDER_TYPE)
    except GLib.Error as error:
        print(f"{client}: {os.path.basename(path)}: {error.message}")
        return None


def check_covers(factory, size, scratch):
    """Every book gets the cover the program draws from the command line; the plain folder none."""
    for name in ("Lighthouse.kbook", "Draft.kbook", "Untitled.kbook"):
        path = shelf[name]
        thumbnail = generate(factory, path)
        if not check(thumbnail is not None, f"{name} at {size}: no thumbnail"):
            continue
        check(max(thumbnail.get_width(), thumbnail.get_height()) == size,
              f"{name} at {size}: {thumbnail.get_width()} x {thumbnail.get_height()} pixels")
        check(pixels(thumbnail) == pixels(drawn_directly(program, path, size, scratch)),
              f"{name} at {size}: not the cover that the program draws from the command line")
    check(generate(factory, shelf["plain"]) is None,
          f"plain folder at {size}: a thumbnail")


def check_no_placeholder_title(factory, scratch):
    """GNOME's sandbox shows the book under a placeholder name; that name never becomes the
    title of an untitled book."""
    untitled = shelf["Untitled.kbook"]
    titled = os.path.join(scratch, "titled")
    os.mkdir(titled)
    titled_copy = books.titled_copy(untitled, PLACEHOLDER_TITLE, titled)
    placeholder = drawn_directly(program, titled_copy, 256, scratch)
    thumbnail = generate(factory, untitled)
    check(thumbnail is not None and pixels(thumbnail) != pixels(placeholder),
          "the untitled book shows the sandbox's placeholder as its title")


def check_freshness(factory, flavour):
    """Saved covers are judged fresh by the package folder's own modification time: a change
    inside the package leaves the cover as it was until the folder's time changes."""
    path = shelf["Draft.kbook"]
    uri = uri_of(path)
    thumbnail = generate(factory, path)
    if not check(thumbnail is not None, "Draft.kbook: no thumbnail to save"):
        return
    factory.save_thumbnail(thumbnail, uri, mtime_of(path))
    saved = factory.lookup(uri, mtime_of(path))
    cache = os.path.join(GLib.get_user_cache_dir(), "thumbnails", flavour)
    check(saved is not None and os.path.dirname(saved) == cache, f"no saved thumbnail in {cache}")

    manifest = os.path.join(path, "manifest.json")
    folder_time = os.stat(path).st_mtime_ns
    with open(manifest, "r+b") as stream:  # rewritten in place, as an editor of one file does
        contents = stream.read()
        stream.seek(0)
        stream.write(contents)
    check(os.stat(path).st_mtime_ns == folder_time, "rewriting a file changed the folder's time")
    check(factory.lookup(uri, mtime_of(path)) == saved,
          "a change inside the package made the saved cover stale")
    os.utime(path, (folder_time / 1e9 + 10, folder_time / 1e9 + 10))
    check(factory.lookup(uri, mtime_of(path)) is None,
          "a new folder time left the saved cover fresh")


def check_fail_cache(factory):
    """The file manager remembers a folder without a cover in thumbnails/fail/, and asks again
    once that is cleared."""
    path = shelf["plain"]
    uri = uri_of(path)
    factory.create_failed_thumbnail(uri, mtime_of(path))
    fail = os.path.join(GLib.get_user_cache_dir(), "thumbnails", "fail")
    check(factory.has_valid_failed_thumbnail(uri, mtime_of(path)), "no failure remembered")
    check(os.path.isdir(fail) and any(files for _, _, files in os.walk(fail)),
          f"the failure is not remembered in {fail}")
    subprocess.run(["rm", "-rf", fail], check=True)
    check(not factory.has_valid_failed_thumbnail(uri, mtime_of(path)),
          "the failure is remembered after clearing the fail cache")


def check_outside_usr(factory, scratch):
    """A program installed outside /usr: GNOME's sandbox cannot run it, the others can."""
    path = shelf["Draft.kbook"]
    thumbnail = generate(factory, path)
    if client == "gnome":
        check(thumbnail is None, "a program outside /usr ran in GNOME's sandbox")
    else:
        check(thumbnail is not None
              and pixels(thumbnail) == pixels(drawn_directly(program, path, 256, scratch)),
              "a program outside /usr gave no cover, or another one")


with tempfile.TemporaryDirectory() as scratch:
    shelf = books.make(examples, tempfile.mkdtemp(dir=scratch))
    large = library.DesktopThumbnailFactory.new(library.DesktopThumbnailSize.LARGE)
    if outside_usr:
        check_outside_usr(large, scratch)
    else:
        for size, name in sizes.items():
            factory = library.DesktopThumbnailFactory.new(
                getattr(library.DesktopThumbnailSize, name))
            check_covers(factory, size, scratch)
        check_no_placeholder_title(large, scratch)
        check_freshness(large, FLAVOURS[256])
        check_fail_cache(large)

for failure in failures:
    print(f"{client}: {failure}", file=sys.stderr)
print(f"{client}: {'failed' if failures else 'passed'}")
sys.exit(1 if failures else 0)
