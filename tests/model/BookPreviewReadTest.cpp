// Reading a book package: which problems make it unreadable, with which error, and which only
// leave a field at its default. Each case is one change to a sound package.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/BookPreview.h"
#include "model/PackageLimits.h"
#include "model/ReadObserver.h"
#include "support/BookPackageBuilder.h"
#include "support/CocoaErrorAssertions.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"
#include "support/TextBytes.h"

namespace {

using model::BookPreview;
using platform::CocoaError;
using platform::FileUrl;
using testing_support::BookPackageBuilder;
using testing_support::digestOf;

// A 64-digit hash used below as the styles hash. It matches when the styles file is missing or a
// link loop. It does not match when a styles file exists or is a directory, and it never matches
// as a bookHash.
constexpr const char* emptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// What a test compares of a record.
struct Summary {
    std::string title;
    std::string author;
    bool hasCover;
    std::optional<std::int64_t> pages;

    // The defaulted equality lets EXPECT_EQ compare whole summaries field by field. The stream
    // operator only makes a failure message show which field differs.
    friend bool operator==(const Summary&, const Summary&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Summary& s) {
        out << "{title \"" << s.title << "\", author \"" << s.author << "\", "
            << (s.hasCover ? "cover" : "no cover") << ", ";
        // Both branches of the conditional yield the same ostream reference, so either can be
        // returned. A record without a page count prints as "no pages" rather than as zero.
        return s.pages ? out << *s.pages << " pages}" : out << "no pages}";
    }
};

Summary summaryOf(const BookPreview& book) {
    // The cover is reduced to whether one was decoded, so the parameterised cases compare presence
    // only. Its size is checked separately in SoundPackage.
    return {book.title(), book.author(), book.cover().has_value(), book.pages()};
}

// The record an unchanged default builder package yields: title, author and cover from the book
// file, 42 pages from its preview cache.
const Summary sound{"The Book", "A. Writer", true, 42};

// A manifest naming these paths, each given as the contents of a JSON string.
std::string manifestOf(const std::string& bookFile, const std::string& stylesFile,
                       const std::string& assetsDir) {
    // The pieces are pasted in without escaping, so callers pass JSON source text. For example,
    // "text\\\\book.json" in C++ becomes text\\book.json in the file, which the JSON parser
    // decodes to a single backslash.
    return R"({"version": "1", "bookFile": ")" + bookFile + R"(", "stylesFile": ")" + stylesFile +
           R"(", "assetsDir": ")" + assetsDir + R"("})";
}

std::string cacheWith(const std::string& bookHash, const std::string& stylesHash,
                      const std::string& pageCount, const std::string& moreSource = "") {
    // `moreSource` lands inside the source object just after stylesHash, so it must begin with a
    // comma. `pageCount` is raw JSON, which lets callers pass "null", "2.5" or a quoted string as
    // well as digits.
    return R"({"version": 1, "source": {"bookHash": ")" + bookHash + R"(", "stylesHash": ")" +
           stylesHash + '"' + moreSource + R"(}, "pageCount": )" + pageCount + "}";
}

// JSON text whose size, once the builder has put in the two 64-digit hashes, is `size` bytes.
std::string paddedCache(std::size_t size) {
    // Dereferences the default builder's preview cache, so the default package must carry one. Its
    // $bookHash and $stylesHash placeholders are still unexpanded here.
    const std::string cache = *BookPackageBuilder().previewCache;
    // The two placeholders are 9 and 11 characters, 20 in all, and each is replaced by 64 digits.
    // The written cache therefore grows by 128 - 20 = 108 bytes over cache.size().
    const std::size_t expanded = cache.size() + 2 * 64 -
                                 std::string_view(
                                     "$bookHash"
                                     "$stylesHash")
                                     .size();
    // Trailing spaces keep the JSON valid. For size 16,384 the padding is 16,384 - (cache.size() +
    // 108) blanks. `size` must be at least the expanded length, since the subtraction is unsigned.
    return cache + std::string(size - expanded, ' ');
}

using Change = std::function<void(BookPackageBuilder&)>;

// The book file moved to text/book.json, and the manifest naming it `named`.
Change bookFileInTextNamed(const std::string& named) {
    // The file always lands at text/book.json while the manifest names it by `named`. The cases
    // can then test the spelling of a path whose target exists: "text/book.json" reads, and
    // backslash or ".." spellings are refused.
    return [named](BookPackageBuilder& b) {
        b.bookFile = "text/book.json";
        b.manifest = manifestOf(named, "styles.css", "assets");
    };
}

// One named edit to the default package, for cases that all expect the same outcome and so need no
// expected value.
struct Case {
    const char* name;
    Change change;
};

// Printing only the name keeps gtest's parameter output readable instead of dumping a
// std::function.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class BookPreviewReadTest : public testing::Test {
  protected:
    // gtest builds a new fixture for each test, so every test gets its own directory with an
    // "Outside" sibling package. Links such as "../Outside/book.json" then resolve to real,
    // well-formed files.
    void SetUp() override {
        // A sound package outside the one under test, for links that lead out of it: had the
        // reader followed them, it would have found good data.
        BookPackageBuilder outside;
        // A name other than the default, so this package and the one under test sit side by side
        // in directory_.
        outside.name = "Outside";
        outside.write(directory_);
    }

    // Starts from the default sound package, applies the one change, writes it into the shared
    // directory, and reads it through a file URL. This is the same path a caller uses.
    BookPreview read(const Change& change) const {
        BookPackageBuilder builder;
        change(builder);
        return BookPreview::read(FileUrl::fromPath(builder.write(directory_).string()));
    }

    // Holds both the package under test and Outside, so relative links between them stay inside
    // one temporary tree.
    testing_support::TemporaryDirectory directory_;
};

TEST_F(BookPreviewReadTest, SoundPackage) {
    const BookPreview book = read([](BookPackageBuilder&) {});
    // The default package must round-trip unchanged; every case below differs from this baseline
    // by one edit.
    EXPECT_EQ(summaryOf(book), sound);
    ASSERT_TRUE(book.cover().has_value());
    // The width and height come from decoding the builder's default cover image, which shows the
    // cover is decoded rather than merely found.
    EXPECT_EQ(book.cover()->size().width, 2);
    EXPECT_EQ(book.cover()->size().height, 3);
}

TEST_F(BookPreviewReadTest, MinimalPackage) {
    // Nothing but a manifest and a book file with empty metadata.
    const BookPreview book = read([](BookPackageBuilder& b) {
        // An empty metadata object is enough to pass the book checks. The title then falls back to
        // the package name ("Book"), and the author to an empty string.
        b.book = R"({"metadata": {}})";
        b.styles.reset();
        b.cover.reset();
        // Styles, cover and cache are all optional. The package stays readable and only the cover
        // and page count fall back to absent.
        b.previewCache.reset();
    });
    EXPECT_EQ(summaryOf(book), (Summary{"Book", "", false, std::nullopt}));
}

// Fatal: the package cannot be read, with this error.
struct FatalCase {
    // `name` becomes the test suffix through rowName, so names within one instantiation must
    // differ.
    const char* name;
    Change change;
    CocoaError error;
};

std::ostream& operator<<(std::ostream& out, const FatalCase& c) { return out << c.name; }

// Inheriting the read fixture gives every fatal case the Outside package and the same read()
// helper.
class FatalTest : public BookPreviewReadTest, public testing::WithParamInterface<FatalCase> {};

// The read must fail with exactly this error; a different error, or a returned record, fails the
// case.
TEST_P(FatalTest, Fails) { EXPECT_COCOA_ERROR(read(GetParam().change), GetParam().error); }

constexpr CocoaError corrupt = CocoaError::fileReadCorruptFile;
constexpr CocoaError tooLarge = CocoaError::fileReadTooLarge;
constexpr CocoaError noSuchFile = CocoaError::fileReadNoSuchFile;
// Syntax errors in JSON are reported with this code. Well-formed JSON of the wrong shape is
// reported as `corrupt` instead, as the TopLevelArray and NotJson rows show.
constexpr CocoaError notJson = CocoaError::propertyListReadCorrupt;

// The manifest rows pin the bounds: an empty manifest and one of 65,537 bytes both count as too
// large, as do a directory and a FIFO, while 65,536 bytes reads (ManifestAtLimit). A link leaving
// the package is corrupt even though its target is a sound manifest.
INSTANTIATE_TEST_SUITE_P(
    Manifest, FatalTest,
    testing::Values(
        FatalCase{"Missing", [](auto& b) { b.remove("manifest.json"); }, noSuchFile},
        FatalCase{"LinkOutOfPackage",
                  [](auto& b) { b.symlink("manifest.json", "../Outside/manifest.json"); }, corrupt},
        FatalCase{"Empty", [](auto& b) { b.manifest = ""; }, tooLarge},
        FatalCase{"OneByteOverLimit",
                  [](auto& b) { b.manifest += std::string(65'537 - b.manifest.size(), ' '); },
                  tooLarge},
        FatalCase{"Directory", [](auto& b) { b.directory("manifest.json"); }, tooLarge},
        FatalCase{"Fifo", [](auto& b) { b.fifo("manifest.json"); }, tooLarge},
        FatalCase{"TopLevelArray", [](auto& b) { b.manifest = "[]"; }, corrupt},
        FatalCase{"NotJson", [](auto& b) { b.manifest = "version: 1"; }, notJson},
        FatalCase{"BareString", [](auto& b) { b.manifest = R"("1")"; }, notJson},
        FatalCase{"VersionNumber",
                  [](auto& b) {
                      // Everything is valid except that the version is the number 1. The manifest
                      // requires the string "1", the opposite of the preview cache, where only the
                      // number 1 is accepted.
                      b.manifest = R"({"version": 1, "bookFile": "book.json",
                           "stylesFile": "styles.css", "assetsDir": "assets"})";
                  },
                  corrupt},
        FatalCase{"VersionTwo",
                  [](auto& b) {
                      b.manifest = R"({"version": "2", "bookFile": "book.json",
                           "stylesFile": "styles.css", "assetsDir": "assets"})";
                  },
                  corrupt},
        FatalCase{"VersionMissing",
                  [](auto& b) {
                      // A missing version is refused like a wrong one; no default version is
                      // assumed.
                      b.manifest = R"({"bookFile": "book.json", "stylesFile": "styles.css",
                           "assetsDir": "assets"})";
                  },
                  corrupt},
        FatalCase{"StylesFileMissing",
                  [](auto& b) {
                      // The stylesFile key itself is required, although the file it names may be
                      // absent (StylesFileNamesNothing reads normally).
                      b.manifest =
                          R"({"version": "1", "bookFile": "book.json", "assetsDir": "assets"})";
                      b.styles.reset();
                  },
                  corrupt},
        FatalCase{"StylesFileNull",
                  [](auto& b) {
                      // A null path is not taken as "no styles": the key must hold a string.
                      b.manifest = R"({"version": "1", "bookFile": "book.json",
                           "stylesFile": null, "assetsDir": "assets"})";
                  },
                  corrupt},
        FatalCase{"BookFileNumber",
                  [](auto& b) {
                      // A non-string path is a shape error, so it reports `corrupt`, not the
                      // notJson code.
                      b.manifest = R"({"version": "1", "bookFile": 7,
                           "stylesFile": "styles.css", "assetsDir": "assets"})";
                  },
                  corrupt},
        FatalCase{"AssetsDirMissing",
                  [](auto& b) {
                      // assetsDir is required even though an assets directory that names nothing
                      // only costs the cover.
                      b.manifest = R"({"version": "1", "bookFile": "book.json",
                           "stylesFile": "styles.css"})";
                  },
                  corrupt}),
    testing_support::rowName<FatalCase>);

// A path that breaks the rules, for each of the three paths of the manifest.
INSTANTIATE_TEST_SUITE_P(
    ManifestPaths, FatalTest,
    testing::Values(
        FatalCase{"BookFileAbsolute",
                  [](auto& b) { b.manifest = manifestOf("/book.json", "styles.css", "assets"); },
                  corrupt},
        FatalCase{"BookFileBackslash", bookFileInTextNamed("text\\\\book.json"), corrupt},
        FatalCase{"BookFileParentLeadingBackInside", bookFileInTextNamed("text/../text/book.json"),
                  corrupt},
        FatalCase{"BookFileLinkOut",
                  [](auto& b) { b.symlink("book.json", "../Outside/book.json"); }, corrupt},
        // The kernel would read "book.json", which is not the file named.
        FatalCase{"BookFileNameWithNul",
                  [](auto& b) {
                      // The escape is JSON text, so the decoded name holds a NUL. The reader keeps
                      // the whole name and finds no such entry, so the error is noSuchFile
                      // although book.json exists.
                      b.manifest = manifestOf("book.json\\u0000.txt", "styles.css", "assets");
                  },
                  noSuchFile},
        FatalCase{"BookFileIsRoot",
                  [](auto& b) { b.manifest = manifestOf("", "styles.css", "assets"); }, corrupt},
        FatalCase{"StylesFileAbsolute",
                  [](auto& b) { b.manifest = manifestOf("book.json", "/styles.css", "assets"); },
                  corrupt},
        FatalCase{"StylesFileParent",
                  [](auto& b) {
                      // Refused by its spelling alone: the ".." would reach Outside's sound
                      // styles, yet the path is rejected before any lookup.
                      b.manifest = manifestOf("book.json", "../Outside/styles.css", "assets");
                  },
                  corrupt},
        FatalCase{"StylesFileLinkOut",
                  [](auto& b) { b.symlink("styles.css", "../Outside/styles.css"); }, corrupt},
        FatalCase{"AssetsDirEmpty",
                  [](auto& b) { b.manifest = manifestOf("book.json", "styles.css", ""); }, corrupt},
        FatalCase{"AssetsDirDot",
                  [](auto& b) { b.manifest = manifestOf("book.json", "styles.css", "."); },
                  corrupt},
        FatalCase{"AssetsDirDotSlash",
                  [](auto& b) { b.manifest = manifestOf("book.json", "styles.css", "./"); },
                  corrupt},
        FatalCase{"AssetsDirBackslash",
                  [](auto& b) { b.manifest = manifestOf("book.json", "styles.css", "assets\\\\"); },
                  corrupt},
        FatalCase{"AssetsDirLinkOut", [](auto& b) { b.symlink("assets", "../Outside/assets"); },
                  corrupt}),
    testing_support::rowName<FatalCase>);

// Book file rows mirror the manifest ones with the limit from model::limits::bookFile. A link that
// points at itself is the only case here expected to report fileReadUnknown. The book must be a
// JSON object with an object under "metadata"; null or an array there is corrupt.
INSTANTIATE_TEST_SUITE_P(
    BookFile, FatalTest,
    testing::Values(
        FatalCase{"Missing", [](auto& b) { b.remove("book.json"); }, noSuchFile},
        FatalCase{"Empty", [](auto& b) { b.book = ""; }, tooLarge},
        FatalCase{"OneByteOverLimit",
                  [](auto& b) { b.resize("book.json", model::limits::bookFile + 1); }, tooLarge},
        FatalCase{"Directory", [](auto& b) { b.directory("book.json"); }, tooLarge},
        FatalCase{"Fifo", [](auto& b) { b.fifo("book.json"); }, tooLarge},
        FatalCase{"LinkLoop", [](auto& b) { b.symlink("book.json", "book.json"); },
                  CocoaError::fileReadUnknown},
        FatalCase{"NotJson", [](auto& b) { b.book = "metadata"; }, notJson},
        FatalCase{"TopLevelArray", [](auto& b) { b.book = R"([{"metadata": {}}])"; }, corrupt},
        FatalCase{"MetadataMissing", [](auto& b) { b.book = R"({"assets": []})"; }, corrupt},
        FatalCase{"MetadataNull", [](auto& b) { b.book = R"({"metadata": null})"; }, corrupt},
        FatalCase{"MetadataArray", [](auto& b) { b.book = R"({"metadata": []})"; }, corrupt}),
    testing_support::rowName<FatalCase>);

// The order of the steps decides which error a package with several faults yields.
INSTANTIATE_TEST_SUITE_P(
    Order, FatalTest,
    testing::Values(FatalCase{"BadVersionAndBadBookFile",
                              [](auto& b) {
                                  // Two faults that both report `corrupt`; the row fixes that
                                  // adding the absolute book path does not change the error.
                                  b.manifest =
                                      R"({"version": 1, "bookFile": "/book.json",
                           "stylesFile": "styles.css", "assetsDir": "assets"})";
                              },
                              corrupt},
                    FatalCase{"BadAssetsDirBeforeMissingBookFile",
                              [](auto& b) {
                                  // "." is refused as an assets directory before the missing book
                                  // file is looked up, so the error is `corrupt`, not noSuchFile.
                                  // All three manifest paths are checked before any file is
                                  // opened.
                                  b.manifest = manifestOf("book.json", "styles.css", ".");
                                  b.remove("book.json");
                              },
                              corrupt},
                    FatalCase{"MissingBookFileBeforeAnythingOptional",
                              [](auto& b) {
                                  // With every optional entry gone too, the only error is the
                                  // missing book file. Optional entries never turn a read into a
                                  // failure.
                                  b.remove("book.json");
                                  b.remove("styles.css");
                                  b.remove("assets");
                                  // The preview cache file name in the package root; the
                                  // PreviewCache rows replace or link this same entry.
                                  b.remove(".kestrin-preview.json");
                              },
                              noSuchFile},
                    FatalCase{"ManifestParseErrorBeforeMissingBookFile",
                              [](auto& b) {
                                  // Dropping the final brace breaks the manifest's syntax, and
                                  // that error wins over the missing book file because the
                                  // manifest is parsed first.
                                  b.manifest.pop_back();
                                  b.remove("book.json");
                              },
                              notJson},
                    FatalCase{"BookParseErrorDespiteSoundCache", [](auto& b) { b.book += "}"; },
                              notJson}),
    testing_support::rowName<FatalCase>);

// Device entries need a privilege many test runners lack, so the test skips rather than fails when
// mknod is refused.
TEST_F(BookPreviewReadTest, DeviceEntriesAreRefusedByKind) {
    BookPackageBuilder builder;
    const std::filesystem::path package = builder.write(directory_);
    const auto makeDevice = [](const std::filesystem::path& path) {
        // mknod fails on an existing path, so the builder's file is removed first.
        std::filesystem::remove(path);
        // The device number is the one the trailing note refers to. mknod returns 0 on success, so
        // the lambda reports whether a device now stands at the path.
        return ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;  // like /dev/null
    };
    if (!makeDevice(package / "assets/cover.png")) GTEST_SKIP() << "no permission to make devices";
    const FileUrl url = FileUrl::fromPath(package.string());
    // A device in place of the cover only drops the cover; title, author and the 42 pages remain.
    EXPECT_EQ(summaryOf(BookPreview::read(url)), (Summary{"The Book", "A. Writer", false, 42}));
    // The same package is reused, so the second read sees both devices. The book file check now
    // fails first, with the same code as a directory or FIFO.
    ASSERT_TRUE(makeDevice(package / "book.json"));
    EXPECT_COCOA_ERROR(BookPreview::read(url), tooLarge);
}

// Readable: the record these changes yield.
struct RecordCase {
    // `expected` is compared with the whole summary, so each row states every field, not just the
    // one its change touches.
    const char* name;
    Change change;
    Summary expected;
};

std::ostream& operator<<(std::ostream& out, const RecordCase& c) { return out << c.name; }

class RecordTest : public BookPreviewReadTest, public testing::WithParamInterface<RecordCase> {};

// Only the summary is compared; a read that throws fails the case through gtest's uncaught
// exception handling.
TEST_P(RecordTest, Reads) { EXPECT_EQ(summaryOf(read(GetParam().change)), GetParam().expected); }

// Field rows cover both limits and link handling: the manifest at exactly 65,536 bytes reads, and
// links are followed as long as their target stays in the package.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordTest,
    testing::Values(
        RecordCase{"ManifestAtLimit",
                   [](auto& b) { b.manifest += std::string(65'536 - b.manifest.size(), ' '); },
                   sound},
        RecordCase{
            "ManifestLinkInside",
            [](auto& b) {
                // file() returns the builder, so the link can be chained. The manifest is written
                // to meta/real.json and reached through a link, which is followed because it stays
                // inside.
                b.file("meta/real.json", b.manifest).symlink("manifest.json", "meta/real.json");
            },
            sound},
        RecordCase{"BookFileInSubdirectory", bookFileInTextNamed("text/book.json"), sound},
        RecordCase{"LinksInsideThePackage",
                   [](auto& b) {
                       // Every entry is reached through a link. book.json's link target even
                       // contains "..", which is allowed in a link target though refused in a
                       // manifest path, because only where the link leads is checked.
                       b.bookFile = "text/book.json";
                       b.coverFile = "media/store/c.png";
                       b.styles.reset();
                       b.file("css/s.css", "p {}")
                           .symlink("book.json", "text/../text/book.json")
                           .symlink("styles.css", "css/s.css")
                           .symlink("assets", "media")
                           .symlink("media/cover.png", "store/c.png");
                       // The styles hash is the digest of "p {}", the linked file's bytes. A page
                       // count of 42 shows the reader hashed the file the link leads to.
                       b.previewCache = cacheWith("$bookHash", digestOf("p {}"), "42");
                   },
                   sound},
        RecordCase{"StylesFileNamesNothing", [](auto& b) { b.styles.reset(); }, sound},
        RecordCase{"AssetsDirNamesNothing",
                   [](auto& b) { b.manifest = manifestOf("book.json", "styles.css", "nowhere"); },
                   {"The Book", "A. Writer", false, 42}},
        RecordCase{"MetadataEmpty",
                   [](auto& b) { b.book = R"({"metadata": {}})"; },
                   {"Book", "", false, 42}},
        // Valid JSON, though many parsers refuse integers beyond 64 bits.
        RecordCase{"HugeIntegersElsewhere",
                   [](auto& b) {
                       // Inserting at position 1 puts the member right after the opening brace, so
                       // both files must begin with "{". An oversized integer in a field the
                       // reader ignores must not fail the read.
                       b.book.insert(1, R"("wordCount": 123456789012345678901234567890, )");
                       b.previewCache->insert(1, R"("checksum": 123456789012345678901234567890, )");
                   },
                   sound},
        RecordCase{
            "TitleEmpty",
            [](auto& b) { b.book = R"({"metadata": {"title": "", "authorName": "A. Writer"}})"; },
            {"Book", "A. Writer", false, 42}},
        RecordCase{"TitleEmptyNameWithTwoExtensions",
                   [](auto& b) {
                       // Only the last extension is stripped when the title falls back to the
                       // package name: "My.Book.kbook" gives "My.Book".
                       b.name = "My.Book.kbook";
                       b.book = R"({"metadata": {"title": ""}})";
                   },
                   {"My.Book", "", false, 42}},
        RecordCase{"TitleNotString",
                   [](auto& b) { b.book = R"({"metadata": {"title": 7}})"; },
                   {"Book", "", false, 42}},
        RecordCase{"TitleOfBlanksKept",
                   [](auto& b) { b.book = R"({"metadata": {"title": "  ", "authorName": ""}})"; },
                   {"  ", "", false, 42}},
        RecordCase{"TitleEscaped",
                   [](auto& b) { b.book = R"({"metadata": {"title": "Caf\u00e9 \"Noir\""}})"; },
                   {"Caf\u00e9 \"Noir\"", "", false, 42}},
        RecordCase{"AuthorNull",
                   [](auto& b) { b.book = R"({"metadata": {"title": "T", "authorName": null}})"; },
                   {"T", "", false, 42}}),
    testing_support::rowName<RecordCase>);

// Page count rows bound the value to 1 through 9,223,372,036,854,775,807, the largest signed
// 64-bit integer. The NoPageCountTest rows show that 0, -1 and one past that maximum are refused.
INSTANTIATE_TEST_SUITE_P(
    PageCount, RecordTest,
    testing::Values(
        RecordCase{"MissingStylesHashedAsEmpty",
                   [](auto& b) {
                       b.styles.reset();
                       // With no styles file the cache must carry emptyDigest as stylesHash, and 7
                       // then comes through as the page count.
                       b.previewCache = cacheWith("$bookHash", emptyDigest, "7");
                   },
                   {"The Book", "A. Writer", true, 7}},
        RecordCase{"One",
                   [](auto& b) { b.previewCache = cacheWith("$bookHash", "$stylesHash", "1"); },
                   {"The Book", "A. Writer", true, 1}},
        RecordCase{"Largest",
                   [](auto& b) {
                       b.previewCache =
                           cacheWith("$bookHash", "$stylesHash", "9223372036854775807");
                   },
                   {"The Book", "A. Writer", true, 9223372036854775807}},
        RecordCase{"MoreStringsInSource",
                   [](auto& b) {
                       b.previewCache =
                           cacheWith("$bookHash", "$stylesHash", "5", R"(, "engine": "2.1")");
                   },
                   {"The Book", "A. Writer", true, 5}},
        // A link loop leads to no item, like a dangling link: the styles count as missing.
        RecordCase{"StylesFileLinkLoopCountsAsMissing",
                   [](auto& b) {
                       b.styles.reset();
                       // The link points at itself. Unlike the book file's loop, which is fatal,
                       // this only makes the styles count as missing and hash as emptyDigest.
                       b.symlink("styles.css", "styles.css");
                       b.previewCache = cacheWith("$bookHash", emptyDigest, "42");
                   },
                   sound},
        RecordCase{"CacheAtLimit", [](auto& b) { b.previewCache = paddedCache(16'384); }, sound},
        RecordCase{"StylesAtLimit",
                   [](auto& b) { b.styles = std::string(model::limits::stylesFile, 'p'); }, sound}),
    testing_support::rowName<RecordCase>);

// Readable, with everything as in the sound package except that there is no cover.
class NoCoverTest : public BookPreviewReadTest, public testing::WithParamInterface<Case> {};

// Every row expects the sound record minus the cover: a bad cover never fails the read nor touches
// title, author or pages.
TEST_P(NoCoverTest, ReadsWithoutCover) {
    EXPECT_EQ(summaryOf(read(GetParam().change)), (Summary{"The Book", "A. Writer", false, 42}));
}

std::string bookWithAssets(const std::string& assets) {
    // A book whose metadata points at the asset id "cover", with `assets` pasted in as raw JSON so
    // rows can give it any shape.
    return R"({"metadata": {"title": "The Book", "authorName": "A. Writer",
        "coverImageAssetId": "cover"}, "assets": )" +
           assets + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Cover, NoCoverTest,
    testing::Values(
        Case{"IdMissing",
             [](auto& b) {
                 // Without coverImageAssetId there is no cover, even though a matching asset and
                 // image exist.
                 b.book =
                     R"({"metadata": {"title": "The Book", "authorName": "A. Writer"},
                     "assets": [{"id": "cover", "filename": "cover.png"}]})";
             }},
        Case{"IdNumber",
             [](auto& b) {
                 // Ids must be strings on both sides; numeric ids that are equal do not count.
                 b.book =
                     R"({"metadata": {"title": "The Book", "authorName": "A. Writer",
                     "coverImageAssetId": 1}, "assets": [{"id": 1, "filename": "cover.png"}]})";
             }},
        Case{"AssetsMissing",
             [](auto& b) {
                 b.book =
                     R"({"metadata": {"title": "The Book", "authorName": "A. Writer",
                     "coverImageAssetId": "cover"}})";
             }},
        Case{"AssetsObject",
             [](auto& b) {
                 b.book = bookWithAssets(R"({"cover": {"id": "cover", "filename": "cover.png"}})");
             }},
        Case{"AssetsHoldString",
             [](auto& b) {
                 // The matching asset comes first, yet a non-object entry later in the array voids
                 // the cover: the whole list is checked, not just up to the match.
                 b.book = bookWithAssets(R"([{"id": "cover", "filename": "cover.png"}, "x"])");
             }},
        Case{"AssetsHoldNull",
             [](auto& b) {
                 // A null entry likewise voids the cover. By contrast an object whose id is null
                 // is only passed over (CoverIsFirstAssetWithEqualId).
                 b.book = bookWithAssets(R"([null, {"id": "cover", "filename": "cover.png"}])");
             }},
        Case{"NoAssetWithId",
             [](auto& b) {
                 // Ids are compared with case: "Cover" does not match "cover".
                 b.book = bookWithAssets(R"([{"id": "Cover", "filename": "cover.png"}])");
             }},
        Case{"FirstOfTwoEqualIdsMissingFile",
             [](auto& b) {
                 // The first asset with the id is used even when its file is missing; the reader
                 // does not fall back to the second.
                 b.book = bookWithAssets(R"([{"id": "cover", "filename": "gone.png"},
                     {"id": "cover", "filename": "cover.png"}])");
             }},
        Case{"FilenameMissing",
             [](auto& b) { b.book = bookWithAssets(R"([{"id": "cover", "file": "cover.png"}])"); }},
        Case{"FilenameNumber",
             [](auto& b) { b.book = bookWithAssets(R"([{"id": "cover", "filename": 1}])"); }},
        Case{"FilenameParent",
             [](auto& b) {
                 // The image is placed at the package root, so "../cover.png" would name a real
                 // file; the path is refused by its spelling.
                 b.coverFile = "cover.png";
                 b.book = bookWithAssets(R"([{"id": "cover", "filename": "../cover.png"}])");
             }},
        Case{"FilenameAbsolute",
             [](auto& b) {
                 b.book = bookWithAssets(R"([{"id": "cover", "filename": "/cover.png"}])");
             }},
        Case{"FilenameWithNul",
             [](auto& b) {
                 // The decoded file name ends in a NUL, which is refused rather than cut short to
                 // cover.png.
                 b.book = bookWithAssets(R"([{"id": "cover", "filename": "cover.png\u0000"}])");
             }},
        Case{"FilenameIsAssetsDir",
             [](auto& b) { b.book = bookWithAssets(R"([{"id": "cover", "filename": "."}])"); }},
        // Confined to the assets directory, not merely to the package.
        Case{"LinkOutOfAssetsDir",
             [](auto& b) {
                 // The link leads to a real image at the package root, still inside the package,
                 // and is refused because it leaves the assets directory.
                 b.coverFile = "cover.png";
                 b.symlink("assets/cover.png", "../cover.png");
             }},
        Case{"LinkOutOfPackage",
             [](auto& b) { b.symlink("assets/cover.png", "../../Outside/assets/cover.png"); }},
        Case{"FileMissing", [](auto& b) { b.cover.reset(); }},
        Case{"FileEmpty", [](auto& b) { b.cover = ""; }},
        Case{"FileDirectory", [](auto& b) { b.directory("assets/cover.png"); }},
        Case{"FileFifo", [](auto& b) { b.fifo("assets/cover.png"); }},
        Case{"FileOneByteOverLimit",
             [](auto& b) { b.resize("assets/cover.png", model::limits::coverImage + 1); }},
        Case{"NoImage", [](auto& b) { b.cover = "GIF89a? not really"; }},
        Case{"TruncatedImage",
             [](auto& b) { b.cover = testing_support::smallPng().substr(0, 40); }}),
    testing_support::rowName<Case>);

TEST_F(BookPreviewReadTest, CoverIsFirstAssetWithEqualId) {
    // Turns a raw assets array into a change; `assets` is a string literal, so capturing the
    // pointer outlives the lambda safely.
    const auto withAssets = [](const char* assets) {
        return [assets](BookPackageBuilder& b) { b.book = bookWithAssets(assets); };
    };
    // The second asset names no image: had it been used, there would be no cover.
    EXPECT_TRUE(read(withAssets(R"([{"id": "cover", "filename": "cover.png"},
        {"id": "cover", "filename": "missing.png"}])"))
                    .cover());
    // Assets without a string id are passed over.
    EXPECT_TRUE(read(withAssets(R"([{"filename": "x.png"}, {"id": 3}, {"id": null},
        {"id": "cover", "filename": "cover.png"}])"))
                    .cover());
}

// The metadata writes the id with a precomposed accented letter and the asset writes the plain
// letter plus a combining accent. The ids still match, unlike a change of case.
TEST_F(BookPreviewReadTest, CoverIdMatchesUnderCanonicalEquivalence) {
    const BookPreview book = read([](BookPackageBuilder& b) {
        b.book = R"({"metadata": {"title": "T", "coverImageAssetId": "caf\u00e9"},
            "assets": [{"id": "cafe\u0301", "filename": "cover.png"}]})";
    });
    EXPECT_TRUE(book.cover().has_value());
}

TEST_F(BookPreviewReadTest, CoverAtLimitIsRead) {
    // A PNG followed by zero bytes up to the limit: image decoders stop at the image's
    // end.
    const BookPreview book = read(
        [](BookPackageBuilder& b) { b.resize("assets/cover.png", model::limits::coverImage); });
    // Resized to exactly the limit, the file is still accepted and decoded.
    EXPECT_TRUE(book.cover().has_value());
}

// A caller that shows no page count gets the rest of the record, and the errors, as any other.
TEST_F(BookPreviewReadTest, ReadWithoutPageCountLeavesOnlyThePageCountOut) {
    const FileUrl package = FileUrl::fromPath(BookPackageBuilder().write(directory_).string());
    // The default mode includes the page count; `unwanted` leaves only that field empty.
    EXPECT_EQ(summaryOf(BookPreview::read(package)), sound);
    EXPECT_EQ(summaryOf(BookPreview::read(package, BookPreview::PageCount::unwanted)),
              (Summary{"The Book", "A. Writer", true, std::nullopt}));

    // This local shadows the namespace constant `corrupt`, which is why the expected error below
    // is written out in full.
    BookPackageBuilder corrupt;
    corrupt.name = "Corrupt";
    // A top-level array in the book file is fatal whether or not the page count is wanted.
    corrupt.book = "[]";
    EXPECT_COCOA_ERROR(BookPreview::read(FileUrl::fromPath(corrupt.write(directory_).string()),
                                         BookPreview::PageCount::unwanted),
                       CocoaError::fileReadCorruptFile);
}

// Readable, with everything as in the sound package except that there is no page count.
class NoPageCountTest : public BookPreviewReadTest, public testing::WithParamInterface<Case> {};

TEST_P(NoPageCountTest, ReadsWithoutPageCount) {
    // Every row keeps title, author and cover and loses only the page count; no cache fault is
    // fatal.
    EXPECT_EQ(summaryOf(read(GetParam().change)),
              (Summary{"The Book", "A. Writer", true, std::nullopt}));
}

Change cacheChange(std::string cache) {
    // Moves the text into the lambda so each row owns its cache contents; placeholders in it are
    // still expanded by the builder.
    return [cache = std::move(cache)](BookPackageBuilder& b) { b.previewCache = cache; };
}

// The cache rows check its shape strictly: the version must be the number 1, source an object
// holding string bookHash and stylesHash, and pageCount a whole number in range. Any failure only
// drops the page count.
INSTANTIATE_TEST_SUITE_P(
    PreviewCache, NoPageCountTest,
    testing::Values(
        Case{"Missing", [](auto& b) { b.previewCache.reset(); }}, Case{"Empty", cacheChange("")},
        Case{"OneByteOverLimit", cacheChange(paddedCache(16'385))},
        Case{"NotJson", cacheChange("pageCount = 42")}, Case{"TopLevelArray", cacheChange("[]")},
        Case{"Directory", [](auto& b) { b.directory(".kestrin-preview.json"); }},
        Case{"Fifo", [](auto& b) { b.fifo(".kestrin-preview.json"); }},
        // The outside cache's hashes match this book, so only confinement can refuse
        // it.
        Case{"LinkOutOfPackage",
             [](auto& b) {
                 // The relative target resolves to the Outside package's cache.
                 b.symlink(".kestrin-preview.json", "../Outside/.kestrin-preview.json");
             }},
        Case{"VersionString", cacheChange(R"({"version": "1", "source": {"bookHash": "$bookHash",
                 "stylesHash": "$stylesHash"}, "pageCount": 42})")},
        Case{"VersionTwo", cacheChange(R"({"version": 2, "source": {"bookHash": "$bookHash",
                 "stylesHash": "$stylesHash"}, "pageCount": 42})")},
        Case{"VersionMissing",
             cacheChange(
                 R"({"source": {"bookHash": "$bookHash", "stylesHash": "$stylesHash"},
                 "pageCount": 42})")},
        Case{"SourceMissing", cacheChange(R"({"version": 1, "pageCount": 42})")},
        Case{"SourceArray",
             cacheChange(
                 R"({"version": 1, "source": ["$bookHash", "$stylesHash"], "pageCount": 42})")},
        Case{"SourceHoldsNumber",
             cacheChange(cacheWith("$bookHash", "$stylesHash", "42", R"(, "engine": 2)"))},
        Case{"SourceHoldsNull",
             cacheChange(cacheWith("$bookHash", "$stylesHash", "42", R"(, "engine": null)"))},
        Case{"BookHashMissing",
             cacheChange(
                 R"({"version": 1, "source": {"stylesHash": "$stylesHash"}, "pageCount": 42})")},
        Case{
            "StylesHashMissing",
            cacheChange(R"({"version": 1, "source": {"bookHash": "$bookHash"}, "pageCount": 42})")},
        Case{"BookHashStale", cacheChange(cacheWith(emptyDigest, "$stylesHash", "42"))},
        Case{"BookHashUpperCase",
             [](auto& b) {
                 // The digest of the book's own text, uppercased. The comparison is exact, so a
                 // hash differing only in case does not match.
                 std::string upper = digestOf(b.book);
                 for (char& c : upper) c = static_cast<char>(std::toupper(c));
                 b.previewCache = cacheWith(upper, "$stylesHash", "42");
             }},
        Case{"StylesHashOfAnotherFile", cacheChange(cacheWith("$bookHash", "$bookHash", "42"))},
        Case{"StylesHashOfEmptyInputForExistingFile",
             cacheChange(cacheWith("$bookHash", emptyDigest, "42"))},
        // An empty styles file cannot be read, unlike a missing one.
        Case{"StylesFileEmpty", [](auto& b) { b.styles = ""; }},
        Case{"StylesFileDirectory",
             [](auto& b) {
                 // A directory where the styles file should be does not count as missing: even
                 // with emptyDigest the page count is dropped.
                 b.styles.reset();
                 b.directory("styles.css");
                 // emptyDigest here would have matched had the directory counted as missing.
                 b.previewCache = cacheWith("$bookHash", emptyDigest, "42");
             }},
        // The hash matches: only the limit refuses the file.
        Case{"StylesFileOneByteOverLimit",
             [](auto& b) { b.styles = std::string(model::limits::stylesFile + 1, 'p'); }},
        Case{"PageCountZero", cacheChange(cacheWith("$bookHash", "$stylesHash", "0"))},
        Case{"PageCountNegative", cacheChange(cacheWith("$bookHash", "$stylesHash", "-1"))},
        Case{"PageCountString", cacheChange(cacheWith("$bookHash", "$stylesHash", R"("3")"))},
        Case{"PageCountNull", cacheChange(cacheWith("$bookHash", "$stylesHash", "null"))},
        Case{"PageCountFraction", cacheChange(cacheWith("$bookHash", "$stylesHash", "2.5"))},
        Case{"PageCountBeyond64Bits",
             cacheChange(cacheWith("$bookHash", "$stylesHash", "9223372036854775808"))},
        Case{"PageCountMissing", cacheChange(R"({"version": 1, "source": {"bookHash": "$bookHash",
                 "stylesHash": "$stylesHash"}})")}),
    testing_support::rowName<Case>);

// A book of 2 MiB, whose digest and the styles file's are taken on a thread of their own while it
// is read and parsed, after `then`.
Change largeBook(Change then = [](BookPackageBuilder&) {}) {
    // The padding goes right after the opening brace, so `then` sees and may edit the padded book;
    // cache placeholders then describe the padded bytes.
    return [then = std::move(then)](BookPackageBuilder& b) {
        // 2 << 20 is 2,097,152 'p' characters, a JSON string member the reader ignores.
        b.book.insert(1, R"("padding": ")" + std::string(std::size_t{2} << 20, 'p') + R"(", )");
        then(b);
    };
}

// Repeats a matching and a missing-styles page count with the large book, so both digests still
// agree with the bytes read.
INSTANTIATE_TEST_SUITE_P(LargeBook, RecordTest,
                         testing::Values(RecordCase{"PageCount", largeBook(), sound},
                                         RecordCase{"MissingStylesHashedAsEmpty",
                                                    largeBook([](auto& b) {
                                                        b.styles.reset();
                                                        b.previewCache = cacheWith(
                                                            "$bookHash", emptyDigest, "7");
                                                    }),
                                                    {"The Book", "A. Writer", true, 7}}),
                         testing_support::rowName<RecordCase>);

// Stale hashes and an empty styles file must still void the page count when the book is large.
INSTANTIATE_TEST_SUITE_P(
    LargeBook, NoPageCountTest,
    testing::Values(Case{"BookHashStale",
                         largeBook(cacheChange(cacheWith(emptyDigest, "$stylesHash", "42")))},
                    Case{"StylesHashOfAnotherFile",
                         largeBook(cacheChange(cacheWith("$bookHash", "$bookHash", "42")))},
                    Case{"StylesFileEmpty", largeBook([](auto& b) { b.styles = ""; })}),
    testing_support::rowName<Case>);

// Parse and shape errors must still be fatal, with the same codes, for the large book.
INSTANTIATE_TEST_SUITE_P(
    LargeBook, FatalTest,
    testing::Values(FatalCase{"NotJson", largeBook([](auto& b) { b.book.pop_back(); }), notJson},
                    FatalCase{"MetadataMissing", largeBook([](auto& b) {
                                  // The padding holds only 'p's, so the first "metadata" found is
                                  // the key. Renaming it leaves valid JSON with no metadata
                                  // object.
                                  b.book.replace(b.book.find("metadata"), 8, "metadata0");
                              }),
                              corrupt}),
    testing_support::rowName<FatalCase>);

TEST_F(BookPreviewReadTest, PackageReachedThroughLinkIsNamedAfterLink) {
    BookPackageBuilder builder;
    // The package itself is named Real, but it is read through a link named Shown.
    builder.name = "Real.kbook";
    // An empty title forces the fallback to the package name, and the empty assets list leaves no
    // cover.
    builder.book = R"({"metadata": {"title": ""}, "assets": []})";
    builder.write(directory_);
    std::filesystem::create_directory_symlink("Real.kbook", directory_.path() / "Shown.kbook");
    const BookPreview book =
        BookPreview::read(FileUrl::fromPath((directory_.path() / "Shown.kbook").string()));
    // The title comes from the link's name, not the directory it leads to.
    EXPECT_EQ(summaryOf(book), (Summary{"Shown", "", false, 42}));
}

class RecordingObserver : public model::ReadObserver {
  public:
    // Only reasons for the page count are kept, so defaults reported for other fields cannot
    // disturb the check.
    void fieldDefaulted(model::RecordField field, std::string_view reason) override {
        if (field == model::RecordField::pages) pageReasons.emplace_back(reason);
    }
    std::vector<std::string> pageReasons;
};

TEST_F(BookPreviewReadTest, ObserverHearsWhyThereIsNoPageCount) {
    BookPackageBuilder builder;
    // A bookHash for other content, while stylesHash still expands to the real styles digest, so
    // only the book check fails.
    builder.previewCache = cacheWith(emptyDigest, "$stylesHash", "42");
    RecordingObserver observer;
    const BookPreview book =
        BookPreview::read(FileUrl::fromPath(builder.write(directory_).string()), observer);
    EXPECT_FALSE(book.pages().has_value());
    // Exactly one reason is reported, naming the book hash; the styles check adds none.
    EXPECT_EQ(observer.pageReasons,
              std::vector<std::string>{"bookHash does not match the book file"});
}

// The book's digest is that of its bytes as read, although the parser decodes strings over them.
TEST_F(BookPreviewReadTest, PageCountOfABookWithEscapes) {
    // The book holds escaped quotes, a newline escape and an escaped surrogate pair. A page count
    // of 42 shows the hash matched the escaped text as stored, not the decoded strings.
    EXPECT_EQ(summaryOf(read([](BookPackageBuilder& b) {
                  b.book = R"({"metadata": {"title": "The \"Book\"", "authorName": "A. Writer",
                      "coverImageAssetId": "cover"},
                      "assets": [{"id": "cover", "filename": "cover.png"}],
                      "chapters": [{"text": "Line\none \u00e9t\u00e9 \ud83c\udf0a \\ end"}]})";
              })),
              (Summary{"The \"Book\"", "A. Writer", true, 42}));
}

// Writes the preview cache when it first hears of a defaulted field (the title, which is read
// after the book file and before the page count), as if the cache appeared meanwhile.
class CacheWritingObserver : public model::ReadObserver {
  public:
    // Both the path and the text are kept until the first callback; the text must already hold
    // real digests, since no builder expands it.
    CacheWritingObserver(std::filesystem::path cacheFile, std::string cache)
        : cacheFile_(std::move(cacheFile)), cache_(std::move(cache)) {}
    void fieldDefaulted(model::RecordField, std::string_view) override {
        // The exists check makes the write happen once, on whichever default is reported first.
        // The temporary stream is flushed and closed at the end of the statement, before the
        // reader continues.
        if (!std::filesystem::exists(cacheFile_)) std::ofstream(cacheFile_) << cache_;
    }

  private:
    std::filesystem::path cacheFile_;
    std::string cache_;
};

// Without a preview cache the book file is not hashed up front; a cache that turns up after the
// book was parsed is still checked against the book's bytes as read.
TEST_F(BookPreviewReadTest, PreviewCacheThatAppearsAfterTheBookWasRead) {
    BookPackageBuilder builder;
    // The empty title makes the reader report a default, which triggers the observer's write
    // partway through the read.
    builder.book = R"({"metadata": {"title": "", "authorName": "A. Writer"}, "assets": [],
        "chapters": [{"text": "Line\none \u00e9t\u00e9"}]})";
    // No cache at first, so nothing is hashed before the book is parsed.
    builder.previewCache.reset();
    const std::filesystem::path package = builder.write(directory_);
    CacheWritingObserver observer(
        package / ".kestrin-preview.json",
        cacheWith(digestOf(builder.book), digestOf(*builder.styles), "42"));
    const BookPreview book = BookPreview::read(FileUrl::fromPath(package.string()), observer);
    // The title falls back to "Book" and the empty assets list leaves no cover. The 42 pages can
    // only come from the cache written during the read.
    EXPECT_EQ(summaryOf(book), (Summary{"Book", "A. Writer", false, 42}));
}

}  // namespace
