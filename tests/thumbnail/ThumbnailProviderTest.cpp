// The thumbnail provider: the context size it asks for, the completion handler called once, and
// a drawing callback that draws the cover from its own copy of the record.
#include "thumbnail/ThumbnailProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "platform/base/CocoaError.h"
#include "platform/drawing/GraphicsContext.h"
#include "support/BookPackageBuilder.h"
#include "support/GeometryAssertions.h"
#include "support/RecordingGraphicsContext.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using platform::FileUrl;
using platform::Rect;
using platform::Size;
using platform::ThumbnailReply;
using testing_support::BookPackageBuilder;
using testing_support::RecordingGraphicsContext;
using testing_support::TemporaryDirectory;

// Counts how often the provider reads each property of the request.
class CountingRequest final : public platform::FileThumbnailRequest {
  public:
    // The URL is built once here, so the counter shows how often the provider asks for it, not how
    // often one is made.
    CountingRequest(const std::filesystem::path& package, Size maximumSize)
        : url_(FileUrl::fromPath(package.string())), maximumSize_(maximumSize) {}

    FileUrl fileURL() const override {
        ++fileUrlReads;
        return url_;
    }
    Size maximumSize() const override {
        ++maximumSizeReads;
        return maximumSize_;
    }
    double scale() const override {
        ++scaleReads;
        return 1;
    }

    // Mutable because the overridden accessors are const and still have to count.
    mutable int fileUrlReads = 0;
    mutable int maximumSizeReads = 0;
    mutable int scaleReads = 0;

  private:
    FileUrl url_;
    Size maximumSize_;
};

// Everything the completion handler was given, and how often it ran.
struct Answers {
    int calls = 0;
    std::optional<ThumbnailReply> reply;
    std::optional<std::system_error> error;
};

Answers provide(const platform::FileThumbnailRequest& request) {
    thumbnail::ThumbnailProvider provider;
    Answers answers;
    // The handler writes into a local, which is read as soon as this call returns, so only a
    // handler called before then is counted.
    provider.provideThumbnailForFileRequest(
        request,
        [&answers](std::optional<ThumbnailReply> reply, std::optional<std::system_error> error) {
            ++answers.calls;
            answers.reply = std::move(reply);
            answers.error = std::move(error);
        });
    return answers;
}

// Runs the reply's drawing callback as the host would, and what it drew.
RecordingGraphicsContext draw(const ThumbnailReply& reply) {
    // Made current only for the callback's run, so everything the callback draws lands in this
    // recording.
    RecordingGraphicsContext context;
    const platform::CurrentGraphicsContext current(context);
    // The drawing callback reports whether it drew; false here fails the test.
    EXPECT_TRUE(reply.draw());
    return context;
}

BookPackageBuilder withoutCover() {
    BookPackageBuilder builder;
    builder.cover = std::nullopt;
    return builder;
}

struct ContextSizeCase {
    std::string name;
    Size maximum;
    Size context;
};

class ThumbnailContextSizeTest : public ::testing::TestWithParam<ContextSizeCase> {};

// Replies with the cover's shape and draws the cover over it.
TEST_P(ThumbnailContextSizeTest, CoverShape) {
    const ContextSizeCase& c = GetParam();
    const TemporaryDirectory directory;
    // A package without a cover image, so the reply draws a cover panel rather than a picture.
    const CountingRequest request(withoutCover().write(directory), c.maximum);

    const Answers answers = provide(request);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_FALSE(answers.error);
    ASSERT_TRUE(answers.reply);
    const Size size = answers.reply->contextSize();
    // The width is a product with 0.66 and is compared with a tolerance, while the height is
    // copied straight from the maximum and must match exactly.
    EXPECT_TRUE(testing_support::nearlyEqual(size.width, c.context.width)) << size.width;
    EXPECT_EQ(size.height, c.context.height);
    EXPECT_EQ(request.fileUrlReads, 1);
    EXPECT_EQ(request.maximumSizeReads, 1);
    // The provider never asks for the scale; only the host applies it.
    EXPECT_EQ(request.scaleReads, 0);

    const auto panels = draw(*answers.reply).all<testing_support::FillRoundedRect>();
    ASSERT_EQ(panels.size(), 1u);
    // One rounded panel that fills the whole context exactly.
    EXPECT_EQ(panels[0].rect, (Rect{0, 0, size.width, size.height}));
}

// Width is the smaller of the maximum width and 0.66 × the maximum height: Square min(300, 198) =
// 198, Wide min(800, 264) = 264, Tall min(100, 264) = 100, Fractions 0.66 × 301 = 198.66, Empty
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    ContextSizes, ThumbnailContextSizeTest,
    ::testing::Values(ContextSizeCase{"Square", {300, 300}, {198, 300}},
                      ContextSizeCase{"Wide", {800, 400}, {264, 400}},
                      ContextSizeCase{"TallKeepsTheMaximumWidth", {100, 400}, {100, 400}},
                      ContextSizeCase{"FractionsKept", {255.5, 301}, {198.66, 301}},
                      ContextSizeCase{"Empty", {0, 0}, {0, 0}}),
    testing_support::rowName<ContextSizeCase>);

struct FailureCase {
    std::string name;
    // Built from the directory, because the directory exists only while its test runs.
    std::function<std::filesystem::path(const TemporaryDirectory&)> package;
    platform::CocoaError error;
};

class ThumbnailFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Hands over the read error once, without reading the maximum size.
TEST_P(ThumbnailFailureTest, HandsOverTheError) {
    const FailureCase& c = GetParam();
    const TemporaryDirectory directory;
    const CountingRequest request(c.package(directory), {300, 300});

    const Answers answers = provide(request);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_FALSE(answers.reply);
    ASSERT_TRUE(answers.error);
    EXPECT_EQ(answers.error->code(), make_error_code(c.error));
    EXPECT_EQ(request.fileUrlReads, 1);
    // The provider returns on the read error before it asks for the maximum size.
    EXPECT_EQ(request.maximumSizeReads, 0);
}

INSTANTIATE_TEST_SUITE_P(ReadErrors, ThumbnailFailureTest,
                         ::testing::Values(FailureCase{"NoPackage",
                                                       [](const TemporaryDirectory& directory) {
                                                           return directory.path() /
                                                                  "Missing.kbook";
                                                       },
                                                       platform::CocoaError::fileReadNoSuchFile},
                                           FailureCase{"CorruptManifest",
                                                       [](const TemporaryDirectory& directory) {
                                                           BookPackageBuilder builder;
                                                           // A manifest holding only a version, which the read
                                                           // rejects as a corrupt file.
                                                           builder.manifest = R"({"version": 1})";
                                                           return builder.write(directory);
                                                       },
                                                       platform::CocoaError::fileReadCorruptFile}),
                         testing_support::rowName<FailureCase>);

TEST(ThumbnailProvider, TheCallbackDrawsTheCoverImageFitted) {
    const TemporaryDirectory directory;
    const CountingRequest request(BookPackageBuilder().write(directory),
                                  {300, 300});  // 2 x 3 cover

    const Answers answers = provide(request);
    ASSERT_TRUE(answers.reply);
    const RecordingGraphicsContext drawn = draw(*answers.reply);
    // Exactly one operation, so no cover panel is drawn beneath the image.
    ASSERT_EQ(drawn.operations().size(), 1u);
    const auto images = drawn.all<testing_support::DrawImage>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].imageSize, (Size{2, 3}));
    // A 2 × 3 image fitted into 198 by 300 is 198 by 297, centred with (300 − 297) / 2 = 1.5 above
    // and below.
    EXPECT_TRUE(testing_support::rectsNearlyEqual(images[0].rect, {0, 1.5, 198, 297}));
}

TEST(ThumbnailProvider, TheCallbackRunsOnlyWhenTheHostRunsItAndKeepsItsOwnRecord) {
    std::optional<Answers> answers;
    {
        const TemporaryDirectory directory;
        BookPackageBuilder builder = withoutCover();
        builder.book = R"({"metadata": {"title": "Kept Title"}})";
        const CountingRequest request(builder.write(directory), {300, 300});
        RecordingGraphicsContext duringRequest;
        const platform::CurrentGraphicsContext current(duringRequest);
        answers = provide(request);
        // Nothing is drawn while the request is handled; drawing waits for the host to run the
        // callback.
        EXPECT_TRUE(duringRequest.operations().empty());
    }
    // The package is gone; the callback draws from the record it holds.
    ASSERT_TRUE(answers->reply);
    // The title comes from the record the callback holds, because the package no longer exists.
    const auto titles = draw(*answers->reply).all<testing_support::DrawString>();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].text, "Kept Title");
}

}  // namespace
