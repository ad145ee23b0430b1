// The cover lookup among many assets: each asset's id is compared once, at the cost of its own
// length; the cover's id is prepared once, however many assets there are.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/CoverAsset.h"
#include "platform/base/ByteBuffer.h"
#include "platform/json/Json.h"

namespace {

using platform::CanonicalText;
using platform::json::Value;

constexpr int assetCount = 1000;

Value parsed(const std::string& text) {
    platform::ByteBuffer buffer(text.size());
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer.setSize(text.size());
    return platform::json::parse(buffer);
}

// Assets whose ids end in `suffix`, then one with `lastId`, whose filename is "last".
Value assets(const std::string& suffix, const std::string& lastId) {
    std::string text = "[";
    for (int index = 0; index < assetCount; ++index) {
        text += R"({"id": "asset-)" + std::to_string(index) + suffix + R"(", "filename": "a"}, )";
    }
    return parsed(text + R"({"id": ")" + lastId + R"(", "filename": "last"}])");
}

std::string filenameOf(const std::optional<Value>& asset) {
    const std::optional<Value> filename = asset ? asset->member("filename") : std::nullopt;
    return filename ? std::string(filename->string().value_or("")) : std::string("(none)");
}

TEST(CoverAssetTest, ComposedIdsAreNeverNormalised) {
    // A long decomposed cover id: normalised once, not once for each asset.
    const std::string longId(1 << 16, 'x');
    CanonicalText coverId(longId + "e\u0301");
    EXPECT_EQ(filenameOf(model::coverAsset(assets("", longId + "\u00e9"), coverId)), "last");
    EXPECT_EQ(coverId.normalizations(), 1U);
}

TEST(CoverAssetTest, EachDecomposedIdIsNormalisedOnce) {
    CanonicalText coverId("caf\u00e9");
    EXPECT_EQ(filenameOf(model::coverAsset(assets("\u0301", "cafe\u0301"), coverId)), "last");
    EXPECT_EQ(coverId.normalizations(), assetCount + 1U);
}

TEST(CoverAssetTest, StopsAtTheFirstMatch) {
    CanonicalText coverId("asset-7");
    EXPECT_EQ(filenameOf(model::coverAsset(assets("", "asset-7"), coverId)), "a");
    CanonicalText absent("none");
    EXPECT_EQ(filenameOf(model::coverAsset(assets("", "other"), absent)), "(none)");
}

}  // namespace
