"""The books that the desktop client tests show a file manager, made from the example packages."""
import json
import os
import shutil


def titled_copy(book, title, directory, name=None):
    """A copy of `book` in `directory` (under `name`, or its own) whose metadata says `title`."""
    copy = os.path.join(directory, name or os.path.basename(book))
    shutil.copytree(book, copy)
    with open(os.path.join(copy, "manifest.json")) as stream:
        book_file = os.path.join(copy, json.load(stream)["bookFile"])
    with open(book_file) as stream:
        contents = json.load(stream)
    contents["metadata"]["title"] = title
    with open(book_file, "w") as stream:
        json.dump(contents, stream)
    return copy


def make(examples, directory):
    """Lighthouse.kbook (a cover image), Draft.kbook (a drawn cover), Untitled.kbook (a drawn
    cover without a title) and plain (a folder that is no book) in `directory`."""
    for name in ("Lighthouse.kbook", "Draft.kbook"):
        shutil.copytree(os.path.join(examples, name), os.path.join(directory, name))
    titled_copy(os.path.join(examples, "Draft.kbook"), "", directory, "Untitled.kbook")
    os.mkdir(os.path.join(directory, "plain"))
    return {name: os.path.join(directory, name)
            for name in ("Lighthouse.kbook", "Draft.kbook", "Untitled.kbook", "plain")}
