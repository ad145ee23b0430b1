// A compiled gettext catalog (.mo file): the translations of one string table, keyed by their
// original text. Read here rather than through gettext(), which would need the user's locale to be
// generated on the system.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/FileUrl.h"

namespace platform {

class MessageCatalog {
  public:
    // A catalog with no entries.
    MessageCatalog() = default;

    // Nothing when the bytes are not a well-formed catalog, in either byte order.
    static std::optional<MessageCatalog> parse(std::span<const std::byte> bytes);
    // The catalog in the file; an empty one when the file cannot be read or is malformed.
    static MessageCatalog read(const FileUrl& url);

    // The translation of `original`; nothing when the catalog has none (or an empty one).
    std::optional<std::string_view> find(std::string_view original) const;

  private:
    std::map<std::string, std::string, std::less<>> translations_;
};

}  // namespace platform
