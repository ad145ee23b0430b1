"""What the program draws from the command line, to hold beside what a desktop client shows."""
import os
import subprocess

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402


def pixels(pixbuf):
    """All that makes two images the same: size, layout and bytes."""
    return (pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_has_alpha(),
            pixbuf.get_rowstride(), pixbuf.read_pixel_bytes().get_data())


def drawn_directly(program, path, size, scratch):
    """The program's own thumbnail of `path`, run from the command line, outside any file
    manager's sandbox."""
    output = os.path.join(scratch, f"{os.path.basename(path)}-{size}.png")
    subprocess.run([program, "-s", str(size), path, output], check=True)
    return GdkPixbuf.Pixbuf.new_from_file(output)
