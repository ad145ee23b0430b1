// Whole-file reads within a limit, reads in pieces, the styles digest, and digests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/BoundedData.h"
#include "model/Digest.h"
#include "model/PackageLimits.h"
#include "model/StylesDigest.h"
#include "platform/base/FileSystem.h"
#include "platform/digest/Sha256.h"
#include "support/ChildProcess.h"
#include "support/CocoaErrorAssertions.h"
#include "support/TemporaryDirectory.h"
#include "support/TextBytes.h"

namespace {

using platform::CocoaError;
using platform::FileUrl;
using testing_support::digestOf;
using testing_support::text;

// What readPieces hands over, in order.
std::string readInPieces(const platform::LocatedFile& file, std::int64_t atMost) {
    std::string pieces;
    file.readPieces(atMost, [&](std::span<const std::byte> piece) {
        pieces.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    });
    return pieces;
}

class BoundedDataTest : public testing::Test {
  protected:
    FileUrl url(const std::string& name) const {
        return FileUrl::fromPath((directory_.path() / name).string());
    }
    // A file of `size` bytes; large ones are sparse, so they cost no disk.
    FileUrl fileOfSize(const std::string& name, std::uintmax_t size) const {
        directory_.write(name, "");
        std::filesystem::resize_file(directory_.path() / name, size);
        return url(name);
    }
    FileUrl fifo(const std::string& name) const {
        EXPECT_EQ(::mkfifo((directory_.path() / name).c_str(), 0600), 0);
        return url(name);
    }

    testing_support::TemporaryDirectory directory_;
};

TEST_F(BoundedDataTest, ReadsWholeFileWithinMaximum) {
    directory_.write("ten", "0123456789");
    EXPECT_EQ(text(model::boundedData(url("ten"), 10)), "0123456789");
    EXPECT_EQ(text(model::boundedData(url("ten"), std::numeric_limits<std::int64_t>::max())),
              "0123456789");
}

TEST_F(BoundedDataTest, SizesOutsideTheLimitAreTooLarge) {
    struct Case {
        std::uintmax_t size;
        std::int64_t maximum;
    };
    for (const Case& c : {Case{11, 10}, Case{0, 10}, Case{0, 0}, Case{1, 0}, Case{1, -1},
                          Case{1, std::numeric_limits<std::int64_t>::min()}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", maximum " << c.maximum);
        EXPECT_COCOA_ERROR(model::boundedData(fileOfSize("file", c.size), c.maximum),
                           CocoaError::fileReadTooLarge);
    }
}

TEST_F(BoundedDataTest, ItemsWithoutSizeAreTooLarge) {
    std::filesystem::create_directory(directory_.path() / "directory");
    EXPECT_COCOA_ERROR(model::boundedData(url("directory"), 100), CocoaError::fileReadTooLarge);
    // A FIFO must be refused by its kind, never opened: there is no writer, so a read would block.
    EXPECT_COCOA_ERROR(model::boundedData(fifo("fifo"), 100), CocoaError::fileReadTooLarge);
    EXPECT_COCOA_ERROR(model::boundedData(FileUrl::fromPath("/dev/zero"), 100),
                       CocoaError::fileReadTooLarge);
}

TEST_F(BoundedDataTest, MissingItemGivesTheSizeQueryError) {
    directory_.write("file", "x");
    EXPECT_COCOA_ERROR(model::boundedData(url("missing"), 100), CocoaError::fileReadNoSuchFile);
    EXPECT_COCOA_ERROR(model::boundedData(url("file/below"), 100), CocoaError::fileReadNoSuchFile);
    // Not "file": a name with a NUL byte names nothing.
    EXPECT_COCOA_ERROR(model::boundedData(url(std::string("file\0.txt", 9)), 100),
                       CocoaError::fileReadNoSuchFile);
    EXPECT_EQ(model::stylesDigest(url(std::string("file\0", 5))), digestOf(""));
}

TEST_F(BoundedDataTest, LinkLoopFailsWithoutHanging) {
    std::filesystem::create_symlink("loop", directory_.path() / "loop");
    EXPECT_COCOA_ERROR(model::boundedData(url("loop"), 100), CocoaError::fileReadUnknown);
}

TEST_F(BoundedDataTest, UnreadableFileGivesNoPermission) {
    directory_.write("secret", "x");
    std::filesystem::permissions(directory_.path() / "secret", std::filesystem::perms::none);
    // In a child that cannot override permission bits, so that the test holds as root too.
    const auto code = testing_support::inChild([&] {
        testing_support::obeyPermissionBits();
        try {
            model::boundedData(url("secret"), 100);
        } catch (const std::system_error& error) {
            return error.code() == platform::make_error_code(CocoaError::fileReadNoPermission) ? 0
                                                                                               : 1;
        }
        return 2;
    });
    EXPECT_EQ(code, 0) << "1: another error; 2: read anyway";
}

TEST_F(BoundedDataTest, ReadNeverTakesMoreThanTheTestedSize) {
    // As if the file grew after its size was tested.
    directory_.write("growing", "0123456789");
    EXPECT_EQ(text(platform::readFile(url("growing"), 4)), "0123");
}

TEST_F(BoundedDataTest, ReadRefusesFifoPutInPlaceOfFile) {
    // As if the file was swapped for a FIFO after its size was tested: no writer, no blocking.
    EXPECT_COCOA_ERROR(platform::readFile(fifo("swapped"), 100), CocoaError::fileReadUnknown);
}

TEST_F(BoundedDataTest, ReadInPiecesNeverTakesMoreThanTheTestedSize) {
    // Pieces in order make up what a whole read gives, across several pieces and a short last one.
    std::string contents;
    for (int i = 0; contents.size() < 200'000; ++i) contents += std::to_string(i) + ' ';
    directory_.write("large", contents);
    const platform::LocatedFile large(url("large"));
    EXPECT_EQ(readInPieces(large, static_cast<std::int64_t>(contents.size())), contents);

    // The file grows after its size was tested, and shrinks: never more than the tested size, and
    // what is there.
    directory_.write("changing", "0123456789");
    const platform::LocatedFile changing(url("changing"));
    directory_.write("changing", "0123456789abcdef");
    EXPECT_EQ(readInPieces(changing, 10), "0123456789");
    std::filesystem::resize_file(directory_.path() / "changing", 4);
    EXPECT_EQ(readInPieces(changing, 10), "0123");
}

TEST_F(BoundedDataTest, StylesDigest) {
    const std::int64_t limit = model::limits::stylesFile;
    ASSERT_EQ(limit, 16'777'216);

    // Nothing there hashes as empty input.
    EXPECT_EQ(model::stylesDigest(url("missing.css")), digestOf(""));

    // Read in pieces, the digest is that of the whole file, up to the limit itself.
    directory_.write("small.css", "p {}");
    EXPECT_EQ(model::stylesDigest(url("small.css")), digestOf("p {}"));
    std::string rules;
    for (int i = 0; rules.size() < 300'000; ++i) rules += ".s" + std::to_string(i) + " { }\n";
    directory_.write("rules.css", rules);
    EXPECT_EQ(model::stylesDigest(url("rules.css")), digestOf(rules));
    const FileUrl atLimit = fileOfSize("limit.css", limit);
    EXPECT_EQ(model::stylesDigest(atLimit),
              model::digest(model::boundedData(atLimit, limit).bytes()));

    std::filesystem::create_directory(directory_.path() / "directory.css");
    for (const FileUrl& unreadable : {fileOfSize("empty.css", 0), fileOfSize("over.css", limit + 1),
                                      url("directory.css"), fifo("fifo.css")}) {
        EXPECT_FALSE(model::stylesDigest(unreadable).has_value()) << unreadable.path();
    }
}

TEST(Digest, PiecesGiveTheDigestOfTheWhole) {
    const std::string whole = "The tide turned at midnight, and the keeper wrote it down.";
    const auto bytes = std::as_bytes(std::span(whole.data(), whole.size()));
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{20}, whole.size()}) {
        platform::Sha256 pieces;
        pieces.update(bytes.first(cut));
        pieces.update(bytes.subspan(cut));
        EXPECT_EQ(model::digest(pieces), digestOf(whole)) << cut;
    }
}

TEST(Digest, KnownValues) {
    EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digestOf(std::string(1'000'000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Digest, SixtyFourLowerCaseHexDigits) {
    for (const std::string_view input : {"", "\xff\xfe", "The Book"}) {
        const std::string digest = digestOf(input);
        EXPECT_EQ(digest.size(), 64u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    }
}

}  // namespace
