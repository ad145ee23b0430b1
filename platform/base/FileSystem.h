// The file-system queries and reads that the book reader relies on.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/ByteBuffer.h"
#include "platform/base/FileUrl.h"

namespace platform {

// The file-size resource value: the size in bytes of a regular file, nothing for any other kind
// of item (a directory, a FIFO, a device). Throws the file error when the item cannot be examined.
std::optional<std::int64_t> fileSize(const FileUrl& url);

// Reads the whole file, but never more than `atMost` bytes, even when the file grew since its size
// was asked. Never blocks on a FIFO or device put in its place. Throws the file error.
ByteBuffer readFile(const FileUrl& url, std::int64_t atMost);

// True when any item exists at the path, following symbolic links.
bool fileExists(const FileUrl& url);

}  // namespace platform
