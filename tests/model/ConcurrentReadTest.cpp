// Two reads of different packages at the same time, as two hosts' requests may come: each gives
// its own package's record. Run under ThreadSanitizer (the tsan preset) it also shows that the
// reader and the layers below it share no unguarded state.
#include <gtest/gtest.h>

#include <barrier>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "model/BookPreview.h"
#include "support/BookPackageBuilder.h"
#include "support/GeneratedImages.h"
#include "support/TemporaryDirectory.h"

namespace {

using model::BookPreview;
using testing_support::BookPackageBuilder;

struct Expected {
    std::string title;
    double coverWidth;
    std::optional<std::int64_t> pages;
};

TEST(ConcurrentReadTest, TwoPackagesReadAtTheSameTimeGiveTheirOwnRecords) {
    const testing_support::TemporaryDirectory directory;
    // One cover through libpng, one through a gdk-pixbuf loader; one page count from a fresh
    // preview cache, of a book large enough that its digests are taken on a thread of their own,
    // none from the other.
    BookPackageBuilder first;
    first.name = "First.kbook";
    first.book.insert(1, R"("padding": ")" + std::string(std::size_t{2} << 20, 'p') + R"(", )");
    BookPackageBuilder second;
    second.name = "Second.kbook";
    second.book = R"({"metadata": {"title": "Second", "coverImageAssetId": "c"},
        "assets": [{"id": "c", "filename": "cover.jpg"}]})";
    second.coverFile = "assets/cover.jpg";
    second.cover = testing_support::greyJpeg(40, 30);
    second.previewCache = std::nullopt;
    const platform::FileUrl packages[] = {
        platform::FileUrl::fromPath(first.write(directory).string()),
        platform::FileUrl::fromPath(second.write(directory).string())};
    const Expected expected[] = {{"The Book", 2, 42}, {"Second", 40, std::nullopt}};

    constexpr int rounds = 20;
    std::barrier start(2);
    int mismatches[2] = {0, 0};
    const auto readRepeatedly = [&](int which) {
        start.arrive_and_wait();
        for (int round = 0; round < rounds; ++round) {
            try {
                const BookPreview book = BookPreview::read(packages[which]);
                const bool matches = book.title() == expected[which].title && book.cover() &&
                                     book.cover()->size().width == expected[which].coverWidth &&
                                     book.pages() == expected[which].pages;
                if (!matches) ++mismatches[which];
            } catch (const std::system_error&) {
                ++mismatches[which];
            }
        }
    };
    std::thread other(readRepeatedly, 1);
    readRepeatedly(0);
    other.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

}  // namespace
