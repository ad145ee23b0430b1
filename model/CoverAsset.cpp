/*
 * Returns the first asset in a JSON array whose string id canonically equals the cover id, or
 * nothing.
 */
#include "model/CoverAsset.h"

namespace model {

std::optional<platform::json::Value> coverAsset(const platform::json::Value& assets,
                                                platform::CanonicalText& coverId) {
    for (const platform::json::Value& asset : assets.elements()) {
        const std::optional<platform::json::Value> id = asset.member("id");
        // An asset with no id, or with an id that is not a string, is skipped rather than failing
        // the search.
        const std::optional<std::string_view> text = id ? id->string() : std::nullopt;
        if (text && coverId.equals(*text)) return asset;
    }
    return std::nullopt;
}

}  // namespace model
