#include "platform/hosting/AtomicOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

// A crashed run may have left a file of the same name behind; try further names.
constexpr int namingAttempts = 100;

[[noreturn]] void throwErrno() { throw std::system_error(errno, std::generic_category()); }

}  // namespace

AtomicOutputFile::AtomicOutputFile(const FileUrl& output) : output_(output) {
    // A hidden name beside the output: ".NAME.PID.ATTEMPT.tmp".
    std::string prefix = directory().path();
    prefix.append("/.").append(output_.lastPathComponent());
    prefix.append(".").append(std::to_string(::getpid())).append(".");
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        temporaryPath_ = prefix + std::to_string(attempt) + ".tmp";
        // 0666 less the umask: the permissions any newly written file gets.
        fileDescriptor_ =
            ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fileDescriptor_ >= 0) return;
        if (errno != EEXIST) throwErrno();
    }
    throwErrno();
}

AtomicOutputFile::~AtomicOutputFile() {
    if (fileDescriptor_ >= 0) ::close(fileDescriptor_);
    if (!committed_) ::unlink(temporaryPath_.c_str());
}

FileUrl AtomicOutputFile::directory() const {
    return output_.appendingPathComponent("..").standardized();
}

void AtomicOutputFile::commit() {
    const int fileDescriptor = fileDescriptor_;
    fileDescriptor_ = -1;
    if (::close(fileDescriptor) != 0) throwErrno();
    if (::rename(temporaryPath_.c_str(), output_.path().c_str()) != 0) throwErrno();
    committed_ = true;
}

}  // namespace platform
