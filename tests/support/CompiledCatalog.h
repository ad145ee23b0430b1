// Builds the bytes of a compiled gettext catalog (.mo), as msgfmt writes it, for tests that need
// a string table with exactly the entries they name.
#pragma once

#include <bit>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using CatalogEntries = std::vector<std::pair<std::string, std::string>>;

// Entries as (original, translation); the header entry is not added.
std::string compiledCatalog(const CatalogEntries& entries, std::endian order = std::endian::little);

}  // namespace testing_support
