// The digest of bytes hashed on another thread as they arrive: that of all the bytes, however they
// arrive, and no waiting for bytes that never come. Run under ThreadSanitizer (the tsan preset) it
// also shows that the hashing thread reads only bytes that have arrived.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "model/ConcurrentDigest.h"
#include "platform/base/ByteBuffer.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileUrl.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"
#include "support/TextBytes.h"

namespace {

using testing_support::digestOf;

constexpr std::size_t mebibyte = std::size_t{1} << 20;

// Bytes that differ along their length, so that a piece hashed twice or left out changes the
// digest.
std::string counting(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ' ';
    bytes.resize(size);
    return bytes;
}

std::span<const std::byte> prefix(const std::string& bytes, std::size_t size) {
    return std::as_bytes(std::span(bytes.data(), size));
}

struct ArrivalCase {
    const char* name;
    std::vector<std::size_t> sizes;  // of all the bytes so far, as each arrival gives them
};

std::ostream& operator<<(std::ostream& out, const ArrivalCase& c) { return out << c.name; }

class ArrivalTest : public testing::TestWithParam<ArrivalCase> {};

TEST_P(ArrivalTest, GivesTheDigestOfAllThatArrived) {
    const std::string bytes = counting(3 * mebibyte + 5);
    model::ConcurrentDigest digest;
    std::size_t last = 0;
    for (const std::size_t size : GetParam().sizes) {
        digest.arrived(prefix(bytes, size));
        last = size;
    }
    EXPECT_EQ(digest.value(), digestOf(std::string_view(bytes).substr(0, last)));
}

INSTANTIATE_TEST_SUITE_P(
    ConcurrentDigest, ArrivalTest,
    testing::Values(ArrivalCase{"Nothing", {}}, ArrivalCase{"AllAtOnce", {3 * mebibyte + 5}},
                    ArrivalCase{"SmallPieces", {1, 100, 64 * 1024}},
                    ArrivalCase{"GrowingPieces",
                                {1, 64 * 1024, 64 * 1024 + 1, 2 * mebibyte, 3 * mebibyte + 5}}),
    testing_support::rowName<ArrivalCase>);

TEST(ConcurrentDigest, FollowsAFileAsItIsRead) {
    const testing_support::TemporaryDirectory directory;
    const std::string contents = counting(5 * mebibyte + 3);
    const platform::LocatedFile file(
        platform::FileUrl::fromPath(directory.write("book.json", contents).string()));
    platform::ByteBuffer buffer;
    model::ConcurrentDigest digest;
    std::vector<std::size_t> sizes;
    file.read(static_cast<std::int64_t>(contents.size()), buffer,
              [&](std::span<const std::byte> bytes) {
                  EXPECT_EQ(bytes.data(), buffer.data());
                  sizes.push_back(bytes.size());
                  digest.arrived(bytes);
              });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2 * mebibyte, 4 * mebibyte, contents.size()}));
    EXPECT_EQ(testing_support::text(buffer), contents);
    EXPECT_EQ(digest.value(), digestOf(contents));
}

TEST(ConcurrentDigest, DoesItsFirstWorkAsWell) {
    const std::string bytes = counting(mebibyte);
    bool done = false;
    model::ConcurrentDigest digest([&done] { done = true; });
    digest.arrived(prefix(bytes, bytes.size()));
    EXPECT_EQ(digest.value(), digestOf(bytes));
    EXPECT_TRUE(done);
}

TEST(ConcurrentDigest, EndsWithoutWaitingForTheRest) {
    const std::string bytes = counting(2 * mebibyte);
    model::ConcurrentDigest digest;
    digest.arrived(prefix(bytes, mebibyte));
    // Going out of scope returns, although more bytes were expected.
}

}  // namespace
