// The preview controller: one card view, loaded on first use, filled by each successful request
// and left alone by a failed one; the completion handler called once per request.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "model/BookPreview.h"
#include "platform/base/FileUrl.h"
#include "preview/BookPreviewView.h"
#include "preview/PreviewViewController.h"
#include "support/BookPackageBuilder.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::FileUrl;
using preview::BookPreviewView;
using preview::PreviewViewController;
using testing_support::BookPackageBuilder;
using testing_support::TemporaryDirectory;

// Every call of one request's completion handler, in order.
using Outcomes = std::vector<std::optional<std::system_error>>;

// The tests count on the handler having run before preparePreviewOfFileAtURL returns, since
// outcomes is read and returned as soon as it does.
Outcomes request(PreviewViewController& controller, const FileUrl& package) {
    Outcomes outcomes;
    controller.preparePreviewOfFileAtURL(package,
                                         [&outcomes](std::optional<std::system_error> error) {
                                             outcomes.push_back(std::move(error));
                                         });
    return outcomes;
}

// The controller's view as the card view it must be.
std::shared_ptr<BookPreviewView> cardOf(PreviewViewController& controller) {
    // The cast yields null when the view is some other type; EXPECT_NE records that and goes on,
    // so callers still ASSERT_NE before using the card. Reading view() is also what loads the
    // view.
    std::shared_ptr<BookPreviewView> card =
        std::dynamic_pointer_cast<BookPreviewView>(controller.view());
    EXPECT_NE(card, nullptr);
    return card;
}

class PreviewViewControllerTest : public testing::Test {
  protected:
    // Only the book changes; the title is spliced into the JSON unescaped, so it must hold no
    // quote or backslash. The default preview cache is hashed from this book, so it matches.
    FileUrl packageTitled(const std::string& title) {
        BookPackageBuilder builder;
        builder.name = title + ".kbook";
        builder.book = R"({"metadata": {"title": ")" + title + R"(", "authorName": "A. Writer"}})";
        return FileUrl::fromPath(builder.write(scratch_).string());
    }

    // The manifest is not JSON, so reading this package throws a std::system_error.
    FileUrl brokenPackage() {
        BookPackageBuilder builder;
        builder.name = "Broken.kbook";
        builder.manifest = "not a manifest";
        return FileUrl::fromPath(builder.write(scratch_).string());
    }

    // The card is 640 x 740 points, and the controller asks for just that size.
    void expectCardSize(const BookPreviewView& card) const {
        EXPECT_EQ(card.frame(), (platform::Rect{0, 0, 640, 740}));
        EXPECT_EQ(controller_.preferredContentSize(), (platform::Size{640, 740}));
    }

    // Declared before controller_, so it is destroyed after it and the packages outlive the
    // controller.
    TemporaryDirectory scratch_;
    PreviewViewController controller_;
};

TEST_F(PreviewViewControllerTest, LoadsTheCardViewOnFirstRead) {
    EXPECT_FALSE(controller_.isViewLoaded());
    const std::shared_ptr<BookPreviewView> card = cardOf(controller_);
    ASSERT_NE(card, nullptr);
    expectCardSize(*card);
    EXPECT_FALSE(card->book().has_value());
    EXPECT_EQ(controller_.view(), card);
}

TEST_F(PreviewViewControllerTest, RequestBeforeTheViewLoadsItAndFillsIt) {
    // No view has been read yet, so this request must load the view itself.
    const Outcomes outcomes = request(controller_, packageTitled("First"));

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].has_value());
    ASSERT_TRUE(controller_.isViewLoaded());
    const std::shared_ptr<BookPreviewView> card = cardOf(controller_);
    ASSERT_NE(card, nullptr);
    expectCardSize(*card);
    ASSERT_TRUE(card->book().has_value());
    EXPECT_EQ(card->book()->title(), "First");
    EXPECT_EQ(card->book()->author(), "A. Writer");
    // Filling the card marks it to be drawn again.
    EXPECT_TRUE(card->needsDisplay());
}

TEST_F(PreviewViewControllerTest, FailedRequestHandsOverTheErrorAndCreatesNoView) {
    const FileUrl broken = brokenPackage();
    // The expected error is whatever the model's own read throws for this package, so the test
    // ties the controller to it rather than to a fixed code.
    std::optional<std::system_error> readError;
    try {
        model::BookPreview::read(broken);
    } catch (const std::system_error& error) {
        readError = error;
    }
    ASSERT_TRUE(readError.has_value());

    const Outcomes outcomes = request(controller_, broken);

    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].has_value());
    EXPECT_EQ(outcomes[0]->code(), readError->code());
    // Without a successful request the view stays unloaded.
    EXPECT_FALSE(controller_.isViewLoaded());
}

TEST_F(PreviewViewControllerTest, FailedRequestKeepsWhatTheCardShows) {
    ASSERT_EQ(request(controller_, packageTitled("Shown")).size(), 1u);
    const std::shared_ptr<BookPreviewView> card = cardOf(controller_);
    ASSERT_NE(card, nullptr);
    card->setNeedsDisplay(false);  // as after the host's drawing pass

    const Outcomes outcomes = request(controller_, brokenPackage());

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].has_value());
    EXPECT_EQ(controller_.view(), card);
    ASSERT_TRUE(card->book().has_value());
    EXPECT_EQ(card->book()->title(), "Shown");
    EXPECT_FALSE(card->needsDisplay());
}

TEST_F(PreviewViewControllerTest, SecondRequestReplacesTheRecordOnTheSameCard) {
    ASSERT_EQ(request(controller_, packageTitled("First")).size(), 1u);
    const std::shared_ptr<BookPreviewView> card = cardOf(controller_);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->needsDisplay());
    card->display();  // no context is current: draws nothing, clears the mark
    EXPECT_FALSE(card->needsDisplay());

    const Outcomes outcomes = request(controller_, packageTitled("Second"));

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].has_value());
    // The second book goes into the card from the first request; no new view is made.
    EXPECT_EQ(controller_.view(), card);
    ASSERT_TRUE(card->book().has_value());
    EXPECT_EQ(card->book()->title(), "Second");
    EXPECT_TRUE(card->needsDisplay());
    // The requested size stays the card's size after the record is replaced.
    EXPECT_EQ(controller_.preferredContentSize(), (platform::Size{640, 740}));
}

}  // namespace
