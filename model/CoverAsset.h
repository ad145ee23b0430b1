// Finding the asset that a book names as its cover.
#pragma once

#include <optional>

#include "platform/base/UnicodeText.h"
#include "platform/json/Json.h"

namespace model {

// The first element of `assets` whose `id` is a string canonically equal to `coverId`; later
// elements are never consulted. `coverId` is shared by every comparison, so each asset's id costs
// its own length and the cover's id is prepared only once.
std::optional<platform::json::Value> coverAsset(const platform::json::Value& assets,
                                                platform::CanonicalText& coverId);

}  // namespace model
