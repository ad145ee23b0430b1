// An output file that appears whole or not at all: written under a temporary name in the output's
// own directory and renamed over the output by commit(); removed again when it is not committed.
#pragma once

#include <string>

#include "platform/base/FileUrl.h"

namespace platform {

class AtomicOutputFile {
  public:
    // Creates the temporary file. Throws std::system_error when it cannot.
    explicit AtomicOutputFile(const FileUrl& output);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    int fileDescriptor() const noexcept { return fileDescriptor_; }
    // The directory that holds the output and the temporary file.
    FileUrl directory() const;

    // Closes the file and puts it in the output's place. Throws std::system_error when it cannot;
    // the temporary file is removed all the same.
    void commit();

  private:
    FileUrl output_;
    std::string temporaryPath_;
    int fileDescriptor_ = -1;
    bool committed_ = false;
};

}  // namespace platform
