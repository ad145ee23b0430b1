/*
 * Writes a book package directory for tests. The public fields hold the contents of the usual
 * entries, and each change method only queues a closure in changes_, so nothing touches the disk
 * until write or writeAt. writeAt writes the fields first and then runs the queued changes in the
 * order they were asked for. replace removes whatever is at the path before making the new entry,
 * so a change can turn a file into a link, FIFO, directory or nothing. Both write methods are
 * const, so one builder can write the same package into several places.
 */
#include "support/BookPackageBuilder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <system_error>

#include "support/TextBytes.h"

namespace testing_support {
std::string smallPng() {
    static constexpr char bytes[] =
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x03\x08\x02\x00\x00\x00"
        "\x36\x88\x49\xd6\x00\x00\x00\x10IDAT\x78\xda\x63\xf8\xcf\xc0\x00\x44\x0c\x28\x14\x00\x44"
        "\xd0\x05\xfb\x4c\xce\x71\x0f\x00\x00\x00\x00IEND\xae\x42\x60\x82";
    // The explicit length keeps the embedded zero bytes, and the minus one drops the NUL that
    // sizeof counts at the end of the literal.
    return std::string(bytes, sizeof bytes - 1);
}

BookPackageBuilder& BookPackageBuilder::replace(
    std::string relative, std::function<void(const std::filesystem::path&)> make) {
    // The path is joined to the package only when the change runs, so the same queued change
    // applies wherever writeAt puts the package.
    changes_.push_back([relative = std::move(relative),
                        make = std::move(make)](const std::filesystem::path& package) {
        const std::filesystem::path path = package / relative;
        // remove_all clears a file, a link or a whole tree, and does nothing when the path is
        // absent; create_directories then lets an entry sit below a directory that no field made.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path.parent_path());
        make(path);
    });
    return *this;
}

BookPackageBuilder& BookPackageBuilder::file(std::string relative, std::string contents) {
    return replace(std::move(relative), [contents = std::move(contents)](const auto& path) {
        // Binary mode writes the contents byte for byte, and the temporary stream closes the file
        // at the end of the statement.
        std::ofstream(path, std::ios::binary) << contents;
    });
}

BookPackageBuilder& BookPackageBuilder::symlink(std::string relative, std::string target) {
    return replace(std::move(relative), [target = std::move(target)](const auto& path) {
        // The target is stored as given and is not checked, so it may point nowhere; a relative
        // target resolves from the link's own directory.
        std::filesystem::create_symlink(target, path);
    });
}

BookPackageBuilder& BookPackageBuilder::fifo(std::string relative) {
    return replace(std::move(relative), [](const std::filesystem::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) {
            // The mode is also subject to the umask; a failure throws with errno from mkfifo.
            throw std::system_error(errno, std::generic_category(), "mkfifo");
        }
    });
}

BookPackageBuilder& BookPackageBuilder::directory(std::string relative) {
    // Only the last component is made here, because replace has already created the parents.
    return replace(std::move(relative),
                   [](const auto& path) { std::filesystem::create_directory(path); });
}

BookPackageBuilder& BookPackageBuilder::remove(std::string relative) {
    // The empty maker leaves just replace's work: the entry is removed, but its parent directories
    // are still created.
    return replace(std::move(relative), [](const auto&) {});
}

BookPackageBuilder& BookPackageBuilder::resize(std::string relative, std::uintmax_t size) {
    // This does not go through replace, so the entry is kept and only its length changes;
    // resize_file throws when the entry does not exist.
    changes_.push_back([relative = std::move(relative), size](const auto& package) {
        std::filesystem::resize_file(package / relative, size);
    });
    return *this;
}

std::filesystem::path BookPackageBuilder::write(const TemporaryDirectory& into) const {
    const std::filesystem::path package = into.path() / name;
    writeAt(package);
    return package;
}

void BookPackageBuilder::writeAt(const std::filesystem::path& package) const {
    std::filesystem::create_directories(package);
    const auto put = [&](std::string_view relative, std::string_view contents) {
        writeFile(package / relative, contents);
    };
    put("manifest.json", manifest);
    // bookFile decides where the book is written, whatever the manifest names, so changing only
    // the manifest's bookFile leaves the book at the old path.
    put(bookFile, book);
    if (styles) put(stylesFile, *styles);
    if (cover) put(coverFile, *cover);
    if (previewCache) {
        // The digests come from the fields, so a later change to the book or styles entry on disk
        // is not reflected in the cache; $bookHash is replaced before $stylesHash, in the
        // already-replaced text.
        const std::string cache = replacedAll(*previewCache, "$bookHash", digestOf(book));
        put(".kestrin-preview.json",
            replacedAll(cache, "$stylesHash", digestOf(styles.value_or(""))));
    }
    // Changes run last and in order, so of two changes to one path the later wins.
    for (const auto& change : changes_) change(package);
}

}  // namespace testing_support
