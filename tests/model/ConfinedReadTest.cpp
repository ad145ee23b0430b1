// Reads of confined locations: a link put in the way after the location was confined, or after
// the file was found, never leads out of the package; the reads behave the same on a kernel
// without openat2, where the path is walked one component at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/BoundedData.h"
#include "model/ConfinedUrl.h"
#include "model/StylesDigest.h"
#include "platform/base/FileSystem.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/CocoaErrorAssertions.h"
#include "support/GeneratedImages.h"
#include "support/KernelFeatures.h"
#include "support/TemporaryDirectory.h"
#include "support/TextBytes.h"

namespace {

namespace fs = std::filesystem;
using platform::CocoaError;
using platform::FileUrl;
using testing_support::digestOf;
using testing_support::text;

// Puts a link to `target` where `entry` is, in one step, as an attacker racing the reader would.
void swapInLink(const fs::path& entry, const fs::path& target) {
    const fs::path link = entry.parent_path() / ".swap";
    fs::create_symlink(target, link);
    ASSERT_EQ(::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, entry.c_str(), RENAME_EXCHANGE), 0);
}

// A package "Book" beside a directory "outside" that holds what the package must never read;
// links inside the package, relative and absolute, lead to its own files.
class Tree {
  public:
    Tree() {
        directory_.write("Book/file.txt", "inside");
        directory_.write("Book/dir/file.txt", "inside");
        directory_.write("Book/empty", "");
        directory_.write("outside/file.txt", "outside");
        directory_.write("outside/dir/file.txt", "outside");
        fs::create_symlink("dir", path("Book/relativeLink"));
        fs::create_symlink(path("Book/dir/file.txt"), path("Book/absoluteLink"));
    }

    fs::path path(const std::string& relative) const { return directory_.path() / relative; }
    FileUrl confined(const std::string& relative) const {
        const FileUrl root =
            FileUrl::fromPath(path("Book").string()).resolvingSymlinksInPath().standardized();
        const std::optional<FileUrl> url = model::confinedUrl(root, relative);
        EXPECT_TRUE(url.has_value()) << relative;
        return url.value_or(root);
    }

  private:
    testing_support::TemporaryDirectory directory_;
};

enum class Kernel { withOpenat2, withoutOpenat2 };

std::string kernelName(const testing::TestParamInfo<Kernel>& info) {
    return info.param == Kernel::withOpenat2 ? "WithOpenat2" : "WithoutOpenat2";
}

class ConfinedReadTest : public testing::TestWithParam<Kernel> {
  protected:
    void SetUp() override {
        if (GetParam() == Kernel::withOpenat2 && !testing_support::hasOpenat2()) {
            GTEST_SKIP() << "this kernel has no openat2";
        }
    }

    // Runs `checks` on the kernel of the test: here, or in a child that sees no openat2. Failures
    // in the child show in the output and fail the test.
    static void onKernel(const std::function<void()>& checks) {
        if (GetParam() == Kernel::withOpenat2) return checks();
        const auto ending = testing_support::inChild([&] {
            testing_support::hideSystemCalls(SYS_openat2, SYS_openat2);
            if (::syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) != -1 || errno != ENOSYS)
                return 2;
            checks();
            return testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(ending, 0);
    }

    const Tree tree_;
};

TEST_P(ConfinedReadTest, LinksInsideThePackageAreRead) {
    onKernel([&] {
        for (const char* relative :
             {"file.txt", "dir/file.txt", "relativeLink/file.txt", "absoluteLink"}) {
            EXPECT_EQ(text(model::boundedData(tree_.confined(relative), 100)), "inside")
                << relative;
        }
        EXPECT_TRUE(platform::fileExists(tree_.confined("absoluteLink")));
        EXPECT_EQ(model::stylesDigest(tree_.confined("relativeLink/file.txt")), digestOf("inside"));
    });
}

TEST_P(ConfinedReadTest, ErrorsAreThoseOfTheSizeQuery) {
    onKernel([&] {
        const auto read = [&](const char* relative) {
            return model::boundedData(tree_.confined(relative), 100);
        };
        EXPECT_COCOA_ERROR(read("missing"), CocoaError::fileReadNoSuchFile);
        EXPECT_COCOA_ERROR(read("missing/file.txt"), CocoaError::fileReadNoSuchFile);
        EXPECT_COCOA_ERROR(read("file.txt/below"), CocoaError::fileReadNoSuchFile);
        EXPECT_COCOA_ERROR(read("dir"), CocoaError::fileReadTooLarge);
        EXPECT_COCOA_ERROR(read("empty"), CocoaError::fileReadTooLarge);
        EXPECT_FALSE(platform::fileExists(tree_.confined("missing")));
        EXPECT_EQ(model::stylesDigest(tree_.confined("missing")), digestOf(""));
    });
}

struct Swap {
    const char* read;    // confined, then swapped, then read
    const char* entry;   // swapped for a link
    const char* target;  // where the link leads
};

// A link put in place of the file, of a directory on its way or of the package itself after the
// path was confined: the read fails as a link loop does (fileReadUnknown), and reads nothing
// outside. The styles read finds nothing there.
TEST_P(ConfinedReadTest, LinkSwappedInAfterConfinementFails) {
    const Swap swaps[] = {
        {"file.txt", "Book/file.txt", "../outside/file.txt"},
        {"dir/file.txt", "Book/dir", "../outside/dir"},
        {"relativeLink/file.txt", "Book/dir", "../outside/dir"},
        {"file.txt", "Book", "outside"},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.entry);
        const Tree tree;
        const FileUrl url = tree.confined(swap.read);
        swapInLink(tree.path(swap.entry), swap.target);
        onKernel([&] {
            EXPECT_COCOA_ERROR(model::boundedData(url, 100), CocoaError::fileReadUnknown);
            EXPECT_EQ(model::stylesDigest(url), digestOf(""));
            EXPECT_FALSE(platform::fileExists(url));
        });
    }
}

// Between finding the file and reading it, the size test: whatever takes the file's place then,
// a link or another file, fails the read.
TEST_P(ConfinedReadTest, ItemReplacedAfterItWasFoundIsNotRead) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "another file");
        const Tree tree;
        onKernel([&] {
            const platform::LocatedFile file(tree.confined("file.txt"));
            EXPECT_EQ(file.size(), 6);
            if (link) {
                swapInLink(tree.path("Book/file.txt"), "../outside/file.txt");
            } else {
                fs::rename(tree.path("Book/dir/file.txt"), tree.path("Book/file.txt"));
            }
            EXPECT_COCOA_ERROR(file.read(100), CocoaError::fileReadUnknown);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConfinedReadTest,
                         testing::Values(Kernel::withOpenat2, Kernel::withoutOpenat2), kernelName);

// Swaps each pair of entries with renameat2(RENAME_EXCHANGE), over and over, in a child process,
// until it goes out of scope.
class Swapper {
  public:
    explicit Swapper(std::vector<std::pair<fs::path, fs::path>> pairs) : child_(::fork()) {
        if (child_ != 0) return;
        for (;;) {
            for (const auto& [a, b] : pairs) {
                ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
            }
        }
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    ~Swapper() {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }

  private:
    pid_t child_;
};

// Counts the opens and reads of whatever lies in the directories it watches.
class AccessWatch {
  public:
    explicit AccessWatch(const std::vector<fs::path>& directories)
        : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const fs::path& directory : directories) {
            EXPECT_GE(::inotify_add_watch(inotify_, directory.c_str(), IN_OPEN | IN_ACCESS), 0);
        }
    }
    AccessWatch(const AccessWatch&) = delete;
    AccessWatch& operator=(const AccessWatch&) = delete;
    ~AccessWatch() { ::close(inotify_); }

    // The names opened or read since the last call.
    std::string accessed() const {
        std::string names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                names += std::string(event->len > 0 ? event->name : ".") + " ";
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private:
    int inotify_;
};

// Each program, while the manifest, the book file and the assets directory are swapped with links
// to their namesakes outside: whatever a run answers, nothing outside is ever opened, and
// kestrin-info never shows what lies there. Landlock is hidden, so that only the reader's own
// confinement is at work.
TEST(ConfinedReadRaceTest, ProgramsNeverReadOutsideWhileLinksAreSwapped) {
    const testing_support::TemporaryDirectory directory;
    testing_support::BookPackageBuilder builder;
    builder.file("leak.json", R"({"metadata": {"title": "Leaked manifest"}})")
        .symlink(".manifest-link", "../outside/manifest.json")
        .symlink(".book-link", "../outside/book.json")
        .symlink(".assets-link", "../outside/assets");
    const fs::path package = builder.write(directory);
    directory.write(
        "outside/manifest.json",
        R"({"version": "1", "bookFile": "leak.json", "stylesFile": "s", "assetsDir": "assets"})");
    directory.write("outside/book.json",
                    R"({"metadata": {"title": "Outside book", "coverImageAssetId": "cover"},
                        "assets": [{"id": "cover", "filename": "cover.png"}]})");
    directory.write("outside/assets/cover.png",
                    testing_support::quadrantPng({.width = 7, .height = 5}));
    const AccessWatch watch({directory.path() / "outside", directory.path() / "outside/assets"});
    const std::string output = (directory.path() / "out.png").string();

    struct Program {
        const char* path;
        std::vector<std::string> arguments;
        int runs;
    };
    const Program programs[] = {
        {KESTRIN_BINARY_DIR "/tools/kestrin-info", {package.string()}, 100},
        {KESTRIN_THUMBNAIL_PROGRAM, {"-s", "64", package.string(), output}, 30},
        {KESTRIN_PREVIEW_PROGRAM, {package.string(), output}, 30},
    };
    const Swapper swapper({{package / "manifest.json", package / ".manifest-link"},
                           {package / "book.json", package / ".book-link"},
                           {package / "assets", package / ".assets-link"}});
    for (const Program& program : programs) {
        SCOPED_TRACE(program.path);
        // Where runs are slow (sanitizers, a loaded machine), fewer of them: the test ends well
        // within its timeout whatever the speed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int run = 0; run < program.runs && std::chrono::steady_clock::now() < deadline;
             ++run) {
            const testing_support::ProgramRun result = testing_support::runProgram(
                program.path, program.arguments, testing_support::Landlock::hidden);
            EXPECT_TRUE(result.status == 0 || result.status == 1) << result.output;
            for (const char* outside : {"Outside book", "Leaked manifest", R"("width":7)"}) {
                EXPECT_EQ(result.output.find(outside), std::string::npos) << result.output;
            }
            EXPECT_EQ(watch.accessed(), "");
        }
    }
}

}  // namespace
