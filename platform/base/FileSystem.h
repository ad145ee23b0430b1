// The file-system queries and reads that the book reader relies on.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/base/ByteBuffer.h"
#include "platform/base/FileDescriptor.h"
#include "platform/base/FileUrl.h"

namespace platform {

// An item found once and held without being opened for reading, which has no side effect even on
// a device: its size and the bytes read are those of one and the same file.
//
// A URL with a root (FileUrl::beneath) is found from a descriptor of that root, itself opened
// without following links, and no link is followed beneath it either (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS; one component at a time with
// O_NOFOLLOW where the kernel lacks openat2). Its links were resolved when it was confined, so a
// link found now was put there since: that is fileReadUnknown (256), as for a link loop, and
// nothing outside the root is opened. Any other URL is found as stat finds it.
class LocatedFile {
  public:
    // Throws the file error when the item cannot be examined: fileReadNoSuchFile (260) when
    // nothing is there, fileReadNoPermission (257), fileReadUnknown (256) otherwise.
    explicit LocatedFile(const FileUrl& url);

    // The file-size resource value: the size in bytes of a regular file, nothing for any other
    // kind of item (a directory, a FIFO, a device).
    std::optional<std::int64_t> size() const;

    // Opens the item for reading, the same way it was found, and reads it whole, but never more
    // than `atMost` bytes, even when the file grew since. Never blocks on a FIFO or device put in
    // its place. Throws the file error; fileReadUnknown when the item is no regular file or
    // another item has taken its place.
    ByteBuffer read(std::int64_t atMost) const;

    // Reads as read() does into `buffer` (made large enough first), in pieces, handing `arrived`
    // all the bytes read so far after each, so that another thread may start on them while the
    // rest arrives. The buffer is the caller's, to outlive whatever uses its bytes, even when
    // reading fails.
    void read(std::int64_t atMost, ByteBuffer& buffer,
              const std::function<void(std::span<const std::byte>)>& arrived) const;

    // Reads the item as read() does, but hands its bytes to `consume` in order, in pieces read
    // into one small buffer, so that a large file costs no memory of its size.
    void readPieces(std::int64_t atMost,
                    const std::function<void(std::span<const std::byte>)>& consume) const;

  private:
    FileDescriptor openForReading() const;

    FileDescriptor directory_;  // the root's descriptor; AT_FDCWD without a root
    std::string relative_;      // the path from `directory_`
    FileDescriptor item_;       // O_PATH
    struct stat status_ {};
};

// The whole file at `url`, as LocatedFile reads it.
ByteBuffer readFile(const FileUrl& url, std::int64_t atMost);

// The item at `url` as LocatedFile finds it, or nothing when it cannot be found.
std::optional<LocatedFile> locate(const FileUrl& url);

// True when any item exists at the path, following symbolic links; for a URL with a root, when it
// is found beneath the root as LocatedFile finds it.
bool fileExists(const FileUrl& url);

// True when a directory exists at the path, following symbolic links.
bool isDirectory(const FileUrl& url);

// True only when nothing at all is at the path, not even a link: the last component is certainly
// missing from a directory that can be searched. False for anything uncertain.
bool certainlyAbsent(const FileUrl& url);

}  // namespace platform
