// SHA-256 around the size up to which GLib hashes the input: the digest is the known one whichever
// library computes it, for input given whole or in pieces that end before, at or across the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "model/Digest.h"
#include "platform/digest/Sha256.h"

namespace {

using platform::Sha256;

// The table's lengths straddle the limit.
static_assert(Sha256::smallInputLimit == 65536);

struct KnownDigest {
    std::size_t length;
    const char* digest;  // of bytes 0, 1, ..., 250, 0, 1, ...: a period that fits no block
};

constexpr KnownDigest knownDigests[] = {
    {65535, "dda402a2c028f0cbbdbc5c6ebae965eed9c75f71236e7022b0386d3455d5ae2f"},
    {65536, "4b640d85ab3ba30fd02c9fc9db4a8928f416322ad27022ea58a65aaee68a4df2"},
    {65537, "237356e18b503616912abb8ffaed3a72591e397d4ac294c4637917d48a3f529d"},
    {196613, "9937582fc9d65ea246b1bf6c8cdb8951b0c260f394854366097033af709f86f7"},
};

std::vector<std::byte> patternOfLength(std::size_t length) {
    std::vector<std::byte> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::byte>(i % 251);
    return bytes;
}

std::string digestInPieces(std::span<const std::byte> bytes, std::size_t pieceSize) {
    Sha256 digest;
    for (std::size_t start = 0; start < bytes.size(); start += pieceSize)
        digest.update(bytes.subspan(start, std::min(pieceSize, bytes.size() - start)));
    return model::digest(digest);
}

TEST(Sha256, KnownDigestsAroundTheSmallInputLimit) {
    // Whole; byte by byte; in pieces that fill the limit exactly (4096 and the limit itself),
    // stop one short of it, or pass it at once.
    constexpr std::size_t limit = Sha256::smallInputLimit;
    constexpr std::size_t pieceSizes[] = {1, 4096, limit - 1, limit, limit + 1};
    for (const KnownDigest& known : knownDigests) {
        const std::vector<std::byte> bytes = patternOfLength(known.length);
        EXPECT_EQ(model::digest(bytes), known.digest) << known.length;
        for (const std::size_t pieceSize : pieceSizes) {
            EXPECT_EQ(digestInPieces(bytes, pieceSize), known.digest)
                << known.length << " in pieces of " << pieceSize;
        }
    }
}

}  // namespace
