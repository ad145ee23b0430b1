#include "platform/hosting/SealedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/base/CocoaError.h"

namespace platform {
namespace {

// Whatever else may be added, nothing is sealed without these.
constexpr int requiredSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;

// Sealed and within the limit: then it can be mapped whole and read.
std::size_t sealedSize(int file, std::uint64_t mostBytes, const std::string& what) {
    ::fcntl(file, F_ADD_SEALS, requiredSeals);
    // The child may have sealed it further itself; what counts is that these hold.
    const int seals = ::fcntl(file, F_GET_SEALS);
    if (seals < 0 || (seals & requiredSeals) != requiredSeals) {
        refuseChildOutput(what, "could not be sealed");
    }
    struct stat status {};
    if (::fstat(file, &status) != 0) throwSystemError(errno);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > mostBytes) {
        refuseChildOutput(what,
                          "is larger than the " + std::to_string(mostBytes) + " bytes it can be");
    }
    return static_cast<std::size_t>(size);
}

}  // namespace

void refuseChildOutput(const std::string& what, const std::string& reason) {
    throwCocoaError(CocoaError::fileReadUnknown, what + " " + reason);
}

SealedFile::SealedFile(int file, std::uint64_t mostBytes, const std::string& what)
    : mapping_(file, sealedSize(file, mostBytes, what)) {}

SealedFile::Mapping::Mapping(int file, std::size_t size) {
    if (size == 0) return;
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED) throwSystemError(errno);
    bytes = {static_cast<const std::byte*>(mapped), size};
}

SealedFile::Mapping::~Mapping() {
    if (!bytes.empty()) ::munmap(const_cast<std::byte*>(bytes.data()), bytes.size());
}

}  // namespace platform
