// The package reader on a package made from the input: the manifest, the book file, the preview
// cache file, the styles file and the cover file, separated by lines "--8<--" (ReaderPackage.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ReaderPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::readPackageOf(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
