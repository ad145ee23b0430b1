// INPUT as a host would hand it over: absolute, standardized, links kept. The fallback title is
// the package's own name however INPUT was spelled, and everything printed or drawn is UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/BookPreview.h"
#include "platform/base/DisplayText.h"
#include "platform/hosting/CommandLine.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::documentUrl;
using testing_support::BookPackageBuilder;
using testing_support::ProgramRun;
using testing_support::TemporaryDirectory;

// Reads the whole file as bytes. A file that cannot be opened reads as empty, which then fails the
// comparison rather than throwing.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Path of the kestrin-info program under the build's binary directory.
const std::string kestrinInfo = std::string(KESTRIN_BINARY_DIR) + "/tools/kestrin-info";

// A book whose metadata has no title, so every title these tests see must come from the package's
// name.
BookPackageBuilder untitled(std::string name) {
    BookPackageBuilder builder;
    builder.name = std::move(name);
    builder.book = R"({"metadata": {}})";
    return builder;
}

TEST(DocumentInput, DotsAreFoldedAndLinksKept) {
    const TemporaryDirectory directory;
    const std::string package = untitled("Book.kbook").write(directory).string();
    // The link's target is relative and resolves from the link's own folder, so Link.kbook leads
    // to Book.kbook beside it.
    std::filesystem::create_directory_symlink("Book.kbook", directory.path() / "Link.kbook");
    const std::string link = (directory.path() / "Link.kbook").string();
    struct Case {
        std::string input;
        std::string url;
    };
    // "missing/.." is folded even though missing does not exist, so the folding works on the text,
    // not by asking the file system.
    for (const Case& c :
         {Case{package + "/.", package}, Case{package + "/./", package},
          Case{package + "/assets/..", package}, Case{package + "/missing/..", package},
          Case{"file://" + package + "/.", package}, Case{link + "/.", link},
          // A ".." goes back to where the link is, not to where it leads.
          Case{link + "/assets/..", link}}) {
        // The library call and the argument parser must both give the same path.
        EXPECT_EQ(documentUrl(c.input).path(), c.url) << c.input;
        // The programs' INPUT operand names the same document.
        const std::vector<std::string_view> arguments{c.input, "out.png"};
        // The option reader refuses every option. No options are given here, so the two strings
        // are taken as INPUT and OUTPUT operands.
        const auto parsed = platform::readArguments(
            arguments, [](std::span<const std::string_view>, std::size_t&) { return false; });
        // std::get throws if parsing returned anything other than Operands, which fails the test.
        EXPECT_EQ(std::get<platform::Operands>(parsed).document.path(), c.url) << c.input;
    }
    // Through the link, the title is the link's name, because the link is kept rather than
    // resolved.
    EXPECT_EQ(model::BookPreview::read(documentUrl(link + "/.")).title(), "Link");
}

TEST(DocumentInput, TitleIsThePackagesNameHoweverItIsSpelled) {
    const TemporaryDirectory directory;
    const std::filesystem::path package = untitled("Book.kbook").write(directory);
    struct Case {
        std::filesystem::path workingDirectory;
        std::string input;
    };
    for (const Case& c :
         {Case{package, "."}, Case{package / "assets", ".."},
          Case{directory.path(), "./Book.kbook/./"}, Case{directory.path(), "Book.kbook/assets/.."},
          Case{package / "assets", "file://" + package.string() + "/."}}) {
        // Run in the case's working directory, so that a relative INPUT resolves against it.
        const ProgramRun run = testing_support::runProgram(
            kestrinInfo, {c.input}, testing_support::Landlock::present, c.workingDirectory);
        EXPECT_EQ(run.status, 0) << c.input << "\n" << run.output;
        // The JSON record opens with the title, so checking its first field is enough.
        EXPECT_TRUE(run.output.starts_with(R"({"title":"Book",)")) << c.input << "\n" << run.output;
    }
    // The drawn cover shows the same title, so the same picture, as for the plain path.
    const std::string dotCover = (directory.path() / "dot.png").string();
    const std::string plainCover = (directory.path() / "plain.png").string();
    // "." from inside the package must draw the same cover as the absolute path used below.
    const ProgramRun dot =
        testing_support::runProgram(KESTRIN_THUMBNAIL_PROGRAM, {"-s", "300", ".", dotCover},
                                    testing_support::Landlock::present, package);
    ASSERT_EQ(dot.status, 0) << dot.output;
    const ProgramRun plain = testing_support::runProgram(
        KESTRIN_THUMBNAIL_PROGRAM, {"-s", "300", package.string(), plainCover});
    ASSERT_EQ(plain.status, 0) << plain.output;
    // Byte-for-byte equality: any difference in title would change the drawn cover.
    EXPECT_EQ(contents(dotCover), contents(plainCover));
}

TEST(DocumentInput, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // A valid two-byte sequence passes through unchanged. A lone 0xff, bytes of another encoding
    // and a sequence cut off at the end each become one U+FFFD (bytes EF BF BD), and so does a
    // NUL.
    for (const Case& c :
         {Case{"Book", "Book"}, Case{"Kniha \xc4\x8d", "Kniha \xc4\x8d"},
          Case{"B\xffk", "B\xef\xbf\xbdk"}, Case{"Ol\xe9 \xe9", "Ol\xef\xbf\xbd \xef\xbf\xbd"},
          Case{"cut \xc4", "cut \xef\xbf\xbd"}, Case{std::string("n\0l", 3), "n\xef\xbf\xbdl"}}) {
        EXPECT_EQ(platform::displayText(c.bytes), c.text) << c.bytes;
    }
}

TEST(DocumentInput, ANameInAnotherEncodingPrintsAsValidJson) {
    const TemporaryDirectory directory;
    // The package name holds bytes that are not UTF-8, so the title taken from it must be repaired
    // before it is printed as JSON.
    const std::string package = untitled("Livre \xe9t\xe9.kbook").write(directory).string();
    const ProgramRun info = testing_support::runProgram(kestrinInfo, {package});
    EXPECT_EQ(info.status, 0) << info.output;
    // Each bad byte becomes one replacement character inside the JSON string.
    EXPECT_TRUE(info.output.starts_with("{\"title\":\"Livre \xef\xbf\xbdt\xef\xbf\xbd\","))
        << info.output;

    // A path that does not exist and contains a bad byte; only the messages are compared.
    const std::string missing = (directory.path() / "Gone \xe9.kbook").string();
    // Both programs must show the path exactly as displayText does, so their error messages are
    // valid UTF-8.
    const std::string shown = platform::displayText(missing);
    EXPECT_EQ(
        testing_support::runProgram(kestrinInfo, {missing}).output,
        "kestrin-info: " + shown + ": The file does not exist. (NSCocoaErrorDomain error 260)\n");
    EXPECT_EQ(testing_support::runProgram(KESTRIN_THUMBNAIL_PROGRAM,
                                          {missing, (directory.path() / "out.png").string()})
                  .output,
              "KestrinThumbnail: " + shown +
                  ": The file does not exist. (NSCocoaErrorDomain error 260)\n");
    // An unknown option that contains a bad byte is a usage error with status 2, and its name is
    // repaired in the message too.
    const ProgramRun usage =
        testing_support::runProgram(KESTRIN_THUMBNAIL_PROGRAM, {"--\xe9", missing, "out.png"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.output.starts_with("KestrinThumbnail: unknown option --\xef\xbf\xbd\n"))
        << usage.output;
}

TEST(DocumentInput, KestrinInfoSaysWhatIsWrongWithItsUsage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    for (const Case& c :
         {Case{{"file://otherhost/books/Book.kbook"},
               "INPUT must be a path or a file:// URI of this computer"},
          Case{{"--colour", "x"}, "unknown option --colour"}, Case{{}, "wants one INPUT"},
          Case{{"a", "b"}, "wants one INPUT"}, Case{{""}, "INPUT must not be empty"},
          Case{{"--timeout", "0", "a"}, "option --timeout wants a number above 0, not '0'"},
          Case{{"--timeout", "100000", "a"},
               "option --timeout wants a number of seconds up to 86400, not '100000'"}}) {
        const ProgramRun run = testing_support::runProgram(kestrinInfo, c.arguments);
        // Every usage error exits with status 2 and prints its reason, then the same usage line
        // and --help hint.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, "kestrin-info: " + c.reason +
                                  "\nUsage: kestrin-info [--why] [--timeout SECONDS] INPUT\nTry "
                                  "'kestrin-info --help'.\n");
    }
}

}  // namespace
