// The most bytes read of each file of a book package: packages are untrusted, and every read is
// bounded so that no package can make a request use unbounded memory.
#pragma once

#include <cstdint>

namespace model::limits {

inline constexpr std::int64_t manifest = 65'536;
inline constexpr std::int64_t bookFile = 67'108'864;
inline constexpr std::int64_t coverImage = 26'214'400;
inline constexpr std::int64_t previewCache = 16'384;
inline constexpr std::int64_t stylesFile = 16'777'216;

}  // namespace model::limits
