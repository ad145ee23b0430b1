// Writes a book package made from a reader fuzzer's input and reads it, checking the outcome.
#pragma once

#include <string_view>

namespace fuzzing {

// The input holds the package's files, separated by lines "--8<--" (see ReaderPackage.cpp). Aborts
// when the reader gives anything but a sound record or a file error.
void readPackageOf(std::string_view input);

}  // namespace fuzzing
