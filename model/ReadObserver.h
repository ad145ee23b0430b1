// Told why a field of the record took its default. The extensions never set one: for them such
// problems are dropped silently. kestrin-info --why uses it to explain a preview.
#pragma once

#include <string_view>

namespace model {

enum class RecordField { title, author, cover, pages };

class ReadObserver {
  public:
    virtual ~ReadObserver() = default;
    virtual void fieldDefaulted(RecordField field, std::string_view reason) = 0;
};

}  // namespace model
