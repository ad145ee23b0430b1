// The path operations behind the title and the command-line input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/FileUrl.h"

namespace {

using platform::FileUrl;

// Each case strips only the last extension, so "My.Book.kbook" gives "My.Book". A name that is
// nothing but an extension, ".kbook", stays whole. A dot in a folder name ("books.d") is left
// alone, and a trailing slash is ignored.
TEST(FileUrl, NameWithoutExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    for (const Case& c :
         {Case{"/books/My.Book.kbook", "My.Book"}, Case{"/books/Book.kbook", "Book"},
          Case{"/books/Book", "Book"}, Case{"/books/.kbook", ".kbook"},
          Case{"/books.d/Book", "Book"}, Case{"/books/Book.kbook/", "Book"}}) {
        EXPECT_EQ(FileUrl::fromPath(c.path).deletingPathExtension().lastPathComponent(), c.name)
            << c.path;
    }
}

// Percent escapes are decoded only for file URIs; a plain path keeps "%20" as written. A trailing
// slash is dropped, and a relative path such as "B" is resolved against the current directory.
TEST(FileUrl, FromPathOrUri) {
    struct Case {
        std::string text;
        std::string path;
    };
    const std::string here = std::filesystem::current_path().string();
    for (const Case& c : {Case{"file:///books/My%20Book.kbook", "/books/My Book.kbook"},
                          Case{"file://localhost/books/B", "/books/B"},
                          Case{"/books/B%20x/", "/books/B%20x"}, Case{"B", here + "/B"}}) {
        EXPECT_EQ(FileUrl::fromPathOrUri(c.text).value().path(), c.path) << c.text;
    }
    // Another computer's files cannot be read here, whatever the path says.
    for (const std::string text : {"file://otherhost/books/B", "file://localhostx/books/B"}) {
        EXPECT_FALSE(FileUrl::fromPathOrUri(text)) << text;
    }
}

// A ".." at the root stays at the root, so "/a/../../b" folds to "/b", and "/a/.." to "/".
TEST(FileUrl, StandardizedFoldsDotsButNotBeyondTheRoot) {
    EXPECT_EQ(FileUrl::fromPath("/a/./b//../c/").standardized().path(), "/a/c");
    EXPECT_EQ(FileUrl::fromPath("/a/../../b").standardized().path(), "/b");
    EXPECT_EQ(FileUrl::fromPath("/a/..").standardized().path(), "/");
}

}  // namespace
