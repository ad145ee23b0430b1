// Paths named by a package stay strictly inside their root, links included.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "model/ConfinedUrl.h"
#include "platform/base/FileUrl.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::FileUrl;
using namespace std::string_literals;

struct Case {
    std::string relative;
    // Relative to the root; nothing when the path must be refused.
    std::optional<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << '"' << c.relative << '"';
}

class ConfinedUrlTest : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const std::filesystem::path& base = scratch_.path();
        std::filesystem::create_directories(base / "Book" / "d");
        std::filesystem::create_directories(base / "Book2");
        std::filesystem::create_directories(base / "outside");
        scratch_.write("Book/manifest.json", "{}");
        const auto link = [&](const std::filesystem::path& target, const char* name) {
            std::filesystem::create_symlink(target, base / "Book" / name);
        };
        link(base / "outside", "out");
        link("d", "in");
        link("in", "inAgain");
        link("d/..", "self");
        link("../Book2", "sibling");
        link("/nonexistent-kestrin/x", "dangling");
        // A missing component that a ".." leaves again must not hide the link after it.
        link("missing/../out", "hop");
        link("missing/x/../../in", "hopInside");
        link("loop", "loop");
        link("pong", "ping");
        link("ping", "pong");
    }
    FileUrl root() const { return FileUrl::fromPath((scratch_.path() / "Book").string()); }

    testing_support::TemporaryDirectory scratch_;
};

TEST_P(ConfinedUrlTest, ConfinesToRoot) {
    const Case& c = GetParam();
    const std::optional<FileUrl> url = model::confinedUrl(root(), c.relative);
    if (c.expected) {
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->path(), root().path() + "/" + *c.expected);
    } else {
        EXPECT_FALSE(url.has_value()) << url->path();
    }
}

// More links than the kernel follows in one lookup (self leads back to the root), then one out.
std::string pastTheLinkLimit() {
    std::string relative;
    for (int link = 0; link < 41; ++link) relative += "self/";
    return relative + "out/x";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfinedUrlTest,
    testing::Values(Case{"manifest.json", "manifest.json"}, Case{"./a", "a"}, Case{"a/./b", "a/b"},
                    Case{"a//b", "a/b"}, Case{"assets/", "assets"}, Case{"d", "d"},
                    Case{"", std::nullopt}, Case{".", std::nullopt}, Case{"./", std::nullopt},
                    Case{"/etc/hosts", std::nullopt}, Case{"a\\b", std::nullopt},
                    Case{"..\\x", std::nullopt}, Case{"..", std::nullopt},
                    Case{"../x", std::nullopt}, Case{"a/..", std::nullopt},
                    Case{"a/../b", std::nullopt}, Case{"d/../d/x", std::nullopt},
                    Case{"a..b/c", "a..b/c"}, Case{"...", "..."}, Case{"%2e%2e/x", "%2e%2e/x"},
                    Case{" x ", " x "}, Case{"not-there.json", "not-there.json"},
                    Case{"missing/deeper/file", "missing/deeper/file"},
                    // Links: the result names the target, and only targets inside count.
                    Case{"out", std::nullopt}, Case{"out/x", std::nullopt}, Case{"in/x", "d/x"},
                    Case{"inAgain/x", "d/x"}, Case{"self", std::nullopt}, Case{"self/x", "x"},
                    Case{"sibling/x", std::nullopt}, Case{"dangling", std::nullopt},
                    Case{"hop/x", std::nullopt}, Case{"hopInside/x", "d/x"},
                    // A loop resolves no further; it stays inside, and reading it fails.
                    Case{"loop", "loop"}, Case{"ping/x", "ping/x"},
                    // Past the limit the path stays as written, so opening it fails as well:
                    // had the first links been resolved, the shorter path would open "out".
                    Case{pastTheLinkLimit(), pastTheLinkLimit()},
                    // No name holds a NUL byte, so nothing is followed for one.
                    Case{"in\0/x"s, "in\0/x"s}));

TEST(ConfinedUrlRoot, FileSystemRootAcceptsNothing) {
    const FileUrl root = FileUrl::fromPath("/");
    for (const char* relative : {"etc/hosts", "tmp", "x"}) {
        EXPECT_FALSE(model::confinedUrl(root, relative).has_value()) << relative;
    }
}

}  // namespace
