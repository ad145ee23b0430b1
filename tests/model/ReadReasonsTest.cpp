// Why a field took its default: what kestrin-info --why shows a person whose preview lacks its
// cover or page count. The reasons never change what is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "model/ReadObserver.h"
#include "support/BookPackageBuilder.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using model::BookPreview;
using model::RecordField;
using platform::FileUrl;
using testing_support::BookPackageBuilder;
using testing_support::TemporaryDirectory;

// Records each defaulted field as "name: reason" in the order the reader reports them. The names
// are indexed by the numeric value of RecordField, so their order must follow that enum.
class ReasonList final : public model::ReadObserver {
  public:
    void fieldDefaulted(RecordField field, std::string_view reason) override {
        static constexpr const char* names[] = {"title", "author", "cover", "pages"};
        lines.push_back(std::string(names[static_cast<int>(field)]) + ": " + std::string(reason));
    }
    std::vector<std::string> lines;
};

// `change` edits the builder's default package before it is written; `reasons` is the exact list
// expected, in order.
struct Case {
    const char* name;
    std::function<void(BookPackageBuilder&)> change;
    std::vector<std::string> reasons;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Each row breaks one thing in a package that otherwise yields no reasons. Rows that keep
// "$bookHash" and "$stylesHash" expect no hash reason, unlike the "0" in BookChangedSinceTheCount.
std::vector<Case> reasonCases() {
    return {
        {"SoundPackage", [](BookPackageBuilder&) {}, {}},
        {"MissingCoverFile",
         [](BookPackageBuilder& b) { b.cover.reset(); },
         {"cover: the cover file cannot be read: The file does not exist. (NSCocoaErrorDomain "
          "error 260)"}},
        {"CoverThatIsNoImage",
         [](BookPackageBuilder& b) { b.cover = "not an image"; },
         {"cover: the cover file is no image"}},
        {"CoverIdNamingNoAsset",
         [](BookPackageBuilder& b) {
             b.book = R"({"metadata": {"title": "T", "authorName": "A", "coverImageAssetId": "x"},
                 "assets": [{"id": "cover", "filename": "cover.png"}]})";
         },
         {"cover: coverImageAssetId names no asset"}},
        {"AssetsHoldingOneString",
         [](BookPackageBuilder& b) {
             b.book =
                 R"({"metadata": {"title": "T", "authorName": "A", "coverImageAssetId": "cover"},
                 "assets": [{"id": "cover", "filename": "cover.png"}, "cover"]})";
         },
         {"cover: assets is not an array of objects"}},
        {"CoverAssetWithoutAFilename",
         [](BookPackageBuilder& b) {
             b.book =
                 R"({"metadata": {"title": "T", "authorName": "A", "coverImageAssetId": "cover"},
                 "assets": [{"id": "cover", "filename": 7}]})";
         },
         {"cover: the cover asset's filename is not a string"}},
        {"CoverFileOutsideTheAssets",
         [](BookPackageBuilder& b) {
             b.book =
                 R"({"metadata": {"title": "T", "authorName": "A", "coverImageAssetId": "cover"},
                 "assets": [{"id": "cover", "filename": "../book.json"}]})";
         },
         {"cover: the cover asset's filename leads out of the assets directory"}},
        {"EmptyTitle",
         [](BookPackageBuilder& b) {
             b.book =
                 R"({"metadata": {"title": "", "authorName": "A", "coverImageAssetId": "cover"},
                 "assets": [{"id": "cover", "filename": "cover.png"}]})";
         },
         {"title: title is empty"}},
        {"PreviewCacheLinkedOutOfThePackage",
         [](BookPackageBuilder& b) { b.symlink(".kestrin-preview.json", "/"); },
         {"pages: the preview cache file leads out of the package"}},
        {"NoPreviewCache",
         [](BookPackageBuilder& b) { b.previewCache.reset(); },
         {"pages: the preview cache file cannot be read: The file does not exist. "
          "(NSCocoaErrorDomain error 260)"}},
        {"PreviewCacheOfAnArray",
         [](BookPackageBuilder& b) { b.previewCache = "[42]"; },
         {"pages: the preview cache is not a JSON object"}},
        {"SourceHoldingANumber",
         [](BookPackageBuilder& b) {
             // The source is rejected for holding a number before any hash or the page count is
             // checked.
             b.previewCache = R"({"version": 1, "source": {"bookHash": "$bookHash",
                 "stylesHash": "$stylesHash", "pages": 3}, "pageCount": 42})";
         },
         {"pages: the preview cache's source is not an object of strings"}},
        {"BookChangedSinceTheCount",
         [](BookPackageBuilder& b) {
             b.previewCache = R"({"version": 1, "source": {"bookHash": "0",
                 "stylesHash": "$stylesHash"}, "pageCount": 42})";
         },
         {"pages: bookHash does not match the book file"}},
        {"EmptyStylesFile",
         [](BookPackageBuilder& b) { b.file("styles.css", ""); },
         {"pages: the styles file cannot be read within its limit"}},
        {"PageCountAsText",
         [](BookPackageBuilder& b) {
             b.previewCache = R"({"version": 1, "source": {"bookHash": "$bookHash",
                 "stylesHash": "$stylesHash"}, "pageCount": "42"})";
         },
         {"pages: pageCount is not an integer"}},
        {"PageCountOf0",
         [](BookPackageBuilder& b) {
             b.previewCache = R"({"version": 1, "source": {"bookHash": "$bookHash",
                 "stylesHash": "$stylesHash"}, "pageCount": 0})";
         },
         {"pages: pageCount is below 1"}},
        {"StylesFileChangedSinceTheCount",
         [](BookPackageBuilder& b) { b.file("styles.css", "p { margin: 1em }"); },
         {"pages: stylesHash does not match the styles file"}},
        {"CacheOfAnotherVersion",
         [](BookPackageBuilder& b) {
             // The version is checked first, so the empty source and small count add no reason of
             // their own.
             b.previewCache = R"({"version": 2, "source": {}, "pageCount": 3})";
         },
         {"pages: the preview cache's version is not 1"}},
        {"NoTitleOrAuthor",
         [](BookPackageBuilder& b) {
             // The cover file is removed as well, yet only the asset id is given as the reason.
             // The reasons come in the reader's order, title, cover and author, not in the enum's
             // order, and pages gives none.
             b.book = R"({"metadata": {"title": 7}, "assets": []})";
             b.cover.reset();
         },
         {"title: title is not a string", "cover: coverImageAssetId is not a string",
          "author: authorName is not a string"}},
    };
}

class ReasonsTest : public testing::TestWithParam<Case> {};

TEST_P(ReasonsTest, EachDefaultSaysWhy) {
    const Case& c = GetParam();
    const TemporaryDirectory directory;
    BookPackageBuilder builder;
    c.change(builder);
    const FileUrl package = FileUrl::fromPath(builder.write(directory).string());
    ReasonList reasons;
    // Read twice, once with an observer and once without; the fields must agree, so reporting
    // reasons does not change what is read. The cover is compared only by whether it is present.
    const BookPreview observed = BookPreview::read(package, reasons);
    EXPECT_EQ(reasons.lines, c.reasons);

    const BookPreview unobserved = BookPreview::read(package);
    EXPECT_EQ(observed.title(), unobserved.title());
    EXPECT_EQ(observed.author(), unobserved.author());
    EXPECT_EQ(observed.cover().has_value(), unobserved.cover().has_value());
    EXPECT_EQ(observed.pages(), unobserved.pages());
}

INSTANTIATE_TEST_SUITE_P(ReadReasons, ReasonsTest, testing::ValuesIn(reasonCases()),
                         testing_support::rowName<Case>);

// Runs `command` through the shell and collects its standard output until end of file. fgets stops
// at each newline or after 511 bytes, and the pieces are joined back in order. If popen fails, the
// pointer is null and the result is empty; otherwise pclose runs when `pipe` is destroyed.
std::string outputOf(const std::string& command) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char chunk[512];
    while (pipe && std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
    return output;
}

TEST(ReadReasons, KestrinInfoExplainsAStaleCache) {
    const TemporaryDirectory directory;
    BookPackageBuilder builder;
    const std::string package = builder.write(directory).string();
    // The book was edited after the page count was measured.
    std::FILE* book = std::fopen((package + "/book.json").c_str(), "a");
    ASSERT_NE(book, nullptr);
    std::fputs("\n", book);
    std::fclose(book);

    const std::string command =
        std::string(KESTRIN_BINARY_DIR) + "/tools/kestrin-info --why '" + package + "'";
    // Standard output is the one JSON object alone; the reasons go to standard error.
    const std::string output = outputOf(command + " 2>/dev/null");
    EXPECT_NE(output.find("\"pages\":null"), std::string::npos) << output;
    // The only newline is the last character, so the JSON object is printed as a single line.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    EXPECT_EQ(output.front(), '{') << output;
    // The redirections apply left to right: 2>&1 first points standard error at the pipe, then
    // >/dev/null discards standard output, so only the reasons are captured.
    const std::string reasons = outputOf(command + " 2>&1 >/dev/null");
    EXPECT_NE(reasons.find("pages: bookHash does not match the book file\n"), std::string::npos)
        << reasons;
    // No '{' on standard error shows that the JSON went only to standard output.
    EXPECT_EQ(reasons.find('{'), std::string::npos) << reasons;
}

}  // namespace
