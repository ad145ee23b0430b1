// Where a program puts what it made: OUTPUT as written on its command line. OUTPUT appears whole
// or not at all, and only ever as a regular file outside the document:
// - "-" is standard output;
// - an existing regular file is written in place, so that a caller holding it open reads the
//   result through its handle; it keeps its permissions, and on failure it is left as it was;
// - a new file is made unnamed in OUTPUT's directory and linked there at the end, so that a run
//   killed before the end leaves nothing behind; a symbolic link at OUTPUT is replaced, never
//   written through, and only while it is still that link.
// Opening checks everything it can before the document is read; a new file is made only once the
// document is found worth reading (makeNewFile()), so that refusing a folder costs no file.
// commit() judges again, from the descriptors held, that the folder is not inside the document
// and that an existing file is still the one opened, by its only name, and then writes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/FileDescriptor.h"
#include "platform/base/FileUrl.h"

namespace platform {

class OutputFile {
  public:
    // Opens OUTPUT for `document`, the directory being read. Throws UsageError for an OUTPUT that
    // is no regular file (a directory, FIFO, device or socket), has more than one hard link, or
    // lies inside the document; std::system_error when it cannot be opened or made.
    OutputFile(std::string_view output, const FileUrl& document);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the unnamed new file, where OUTPUT is a new one: call it once the document is to be
    // read. Throws std::system_error when it cannot be made.
    void makeNewFile();

    // Puts the whole of `contents` in place. Throws std::system_error when it cannot, or when
    // OUTPUT was moved or replaced meanwhile; an existing file is then unchanged unless the
    // failure came after it was reserved its full size, and a new one does not appear.
    void commit(std::span<const std::byte> contents);

  private:
    enum class Kind { standardOutput, existing, created };

    void refuseInsidePackage() const;
    void refuseMoved() const;
    void commitExisting(std::span<const std::byte> contents);
    void commitCreated(std::span<const std::byte> contents);

    Kind kind_ = Kind::standardOutput;
    std::optional<FileDescriptor> directory_;
    // The existing file, or the unnamed new one; nothing for standard output, or where the file
    // system makes no unnamed files and the new file is made under a temporary name at the end.
    std::optional<FileDescriptor> file_;
    std::optional<FileDescriptor> package_;  // nothing where there is no package to read
    std::string name_;
    std::optional<struct stat> replacedLink_;  // the link at OUTPUT, to be replaced
};

}  // namespace platform
