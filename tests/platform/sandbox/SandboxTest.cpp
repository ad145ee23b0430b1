// What a sandboxed process can still reach. Every restricted case runs in a forked child, so the
// test runner itself stays unrestricted.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/FileDescriptor.h"
#include "platform/sandbox/Sandbox.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/FileTree.h"
#include "support/KernelFeatures.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::FileUrl;
using platform::Restriction;
using platform::SandboxAccess;
using testing_support::contentsOf;
using testing_support::inChild;
using testing_support::Landlock;
using testing_support::landlockAbi;
using testing_support::treeOf;

// 0 when the call succeeded, else the error it set.
int refusal(bool succeeded) { return succeeded ? 0 : errno; }

// Returns 0 or the errno of the refused open; refusal reads errno before close runs, so close
// cannot overwrite it. The mode only matters when O_CREAT is passed.
int openRefusal(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    const int result = refusal(fd >= 0);
    if (fd >= 0) ::close(fd);
    return result;
}

// As openRefusal, for opening a directory to list it; errno is read before closedir.
int listRefusal(const std::filesystem::path& path) {
    DIR* directory = ::opendir(path.c_str());
    const int result = refusal(directory != nullptr);
    if (directory != nullptr) ::closedir(directory);
    return result;
}

// The port is stored as given, without byte swapping: callers pass 0 for any port, or a port that
// getsockname already returned in network order.
sockaddr_in loopback(in_port_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = port;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

template <typename Address>
int connectRefusal(int domain, const Address& address) {
    // The socket is made here so that each step starts from a fresh one; errno is read before
    // close, so the result is connect's refusal.
    const int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int result =
        refusal(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
    return result;
}

// One step to run in a confined child and the errno it must end with.
struct Case {
    const char* what;
    std::function<int()> step;
    int refusal;  // the error expected, 0 when the step is allowed
};

class SandboxTest : public testing::Test {
  protected:
    // Skips without Landlock; otherwise lays out an allowed package, a file outside it, an output
    // directory holding an earlier file, a link from the package to the outside file, and a
    // program inside the package.
    void SetUp() override {
        if (landlockAbi() < 1) GTEST_SKIP() << "this kernel has no Landlock";
        directory_.write("package/book.json", "{}");
        directory_.write("package/assets/cover.png", "png");
        directory_.write("outside/secret", "secret");
        directory_.write("output/earlier.png", "earlier");
        // The relative target resolves to outside/secret; the test opening it through the link
        // expects EACCES, so the link is no way out of the package.
        std::filesystem::create_symlink("../outside/secret", path("package/link-out"));
        // A program the sandbox may read but must not start.
        std::filesystem::copy_file("/bin/true", path("package/true"));
    }

    // Every path a test touches lies beneath the one temporary directory.
    std::filesystem::path path(const std::string& relative) const {
        return directory_.path() / relative;
    }

    // Only the package directory is granted, for reading.
    SandboxAccess access() const { return {{FileUrl::fromPath(path("package").string())}}; }

    // Runs `step` in a child restricted to reading beneath "package".
    testing_support::ChildEnding restricted(const std::function<int()>& step) const {
        return inChild([&] {
            // 254 marks a child whose file access was not enforced, so a step never runs
            // unconfined and reports 0 as if the sandbox had allowed it.
            if (platform::enterSandbox(access()).fileAccess != Restriction::enforced) return 254;
            return step();
        });
    }

    // Runs `step` in a child restricted as above by Landlock alone, on a kernel without seccomp.
    testing_support::ChildEnding underLandlockAlone(const std::function<int()>& step) const {
        return inChild([&] {
            // Filters are hidden before entering, so the sandbox must report file access enforced
            // and system calls unavailable; any other outcome ends the child with 254 and the step
            // is not run.
            testing_support::hideSystemCallFilters();
            const platform::Confinement confinement = platform::enterSandbox(access());
            if (confinement.fileAccess != Restriction::enforced ||
                confinement.systemCalls != Restriction::unavailable) {
                return 254;
            }
            return step();
        });
    }

    // Each case gets its own freshly confined child, so no step runs under restrictions or with
    // effects left by another.
    void expectRefusals(const std::vector<Case>& cases) const {
        for (const Case& each : cases) {
            EXPECT_EQ(restricted(each.step), each.refusal) << each.what;
        }
    }

    testing_support::TemporaryDirectory directory_;
};

TEST_F(SandboxTest, ReadsOnlyBeneathTheAllowedLocations) {
    expectRefusals({
        {"read a file beneath the package",
         [&] { return openRefusal(path("package/book.json"), O_RDONLY); }, 0},
        {"read a file deeper down",
         [&] { return openRefusal(path("package/assets/cover.png"), O_RDONLY); }, 0},
        {"list the package", [&] { return listRefusal(path("package")); }, 0},
        {"read a file outside", [&] { return openRefusal(path("outside/secret"), O_RDONLY); },
         EACCES},
        {"read outside through a link",
         [&] { return openRefusal(path("package/link-out"), O_RDONLY); }, EACCES},
        {"list a directory outside", [&] { return listRefusal(path("outside")); }, EACCES},
        {"read a system file", [&] { return openRefusal("/etc/passwd", O_RDONLY); }, EACCES},
        {"read in the output directory",
         [&] { return openRefusal(path("output/earlier.png"), O_RDONLY); }, EACCES},
    });
}

// Every program's request alike, kestrin-info's included.
TEST_F(SandboxTest, ARequestReadsTheSystemDataThatDrawingLoadsAndNoOtherFiles) {
    // Written before any child starts, so the resources directory exists when the request's access
    // is granted.
    directory_.write("resources/Info.json", "{}");
    // A request grants the package and the resources directory; the cases below show that fonts,
    // font configuration and the process's own status are readable too.
    const SandboxAccess request = SandboxAccess::forRequest(
        FileUrl::fromPath(path("package").string()), FileUrl::fromPath(path("resources").string()));
    const auto underRequest = [&](const std::function<int()>& step) {
        return inChild([&] {
            if (platform::enterSandbox(request).fileAccess != Restriction::enforced) return 254;
            return step();
        });
    };
    const std::vector<Case> cases{
        {"read the package", [&] { return openRefusal(path("package/book.json"), O_RDONLY); }, 0},
        {"read its resources", [&] { return openRefusal(path("resources/Info.json"), O_RDONLY); },
         0},
        {"list the fonts", [&] { return listRefusal("/usr/share/fonts"); }, 0},
        {"read the font configuration",
         [&] { return openRefusal("/etc/fonts/fonts.conf", O_RDONLY); }, 0},
        {"read the process's own status",
         [&] { return openRefusal("/proc/self/status", O_RDONLY); }, 0},
        {"read a system file", [&] { return openRefusal("/etc/passwd", O_RDONLY); }, EACCES},
        {"read it through the process's root link",
         [&] { return openRefusal("/proc/self/root/etc/passwd", O_RDONLY); }, EACCES},
        {"read another process's files", [&] { return openRefusal("/proc/1/status", O_RDONLY); },
         EACCES},
        {"read a program", [&] { return openRefusal("/usr/bin/env", O_RDONLY); }, EACCES},
        {"read a file outside", [&] { return openRefusal(path("outside/secret"), O_RDONLY); },
         EACCES},
    };
    // Each case runs in its own child confined by the request.
    for (const Case& each : cases) EXPECT_EQ(underRequest(each.step), each.refusal) << each.what;
}

TEST_F(SandboxTest, ChangesNothingAndStartsNothing) {
    const int truncation = landlockAbi() >= 3 ? EACCES : 0;  // truncate(2) is handled from ABI 3 on
    expectRefusals({
        {"write a file beneath the package",
         [&] { return openRefusal(path("package/book.json"), O_WRONLY); }, EACCES},
        {"create a file in the package",
         [&] { return openRefusal(path("package/new"), O_WRONLY | O_CREAT); }, EACCES},
        {"create a file outside",
         [&] { return openRefusal(path("outside/new"), O_WRONLY | O_CREAT); }, EACCES},
        {"make a directory",
         [&] { return refusal(::mkdir(path("package/new").c_str(), 0755) == 0); }, EACCES},
        {"make a link",
         [&] { return refusal(::symlink("book.json", path("package/new").c_str()) == 0); }, EACCES},
        {"remove a file", [&] { return refusal(::unlink(path("package/book.json").c_str()) == 0); },
         EACCES},
        {"rename a file",
         [&] {
             // Renaming inside the package needs rights to remove and create entries, both
             // refused.
             return refusal(
                 ::rename(path("package/book.json").c_str(), path("package/new").c_str()) == 0);
         },
         EACCES},
        {"truncate a file",
         [&] { return refusal(::truncate(path("package/book.json").c_str(), 0) == 0); },
         truncation},
    });
    // The system call filter refuses to start any program; without it, Landlock refuses to start
    // one it has not allowed.
    const auto start = [&] {
        ::execl(path("package/true").c_str(), "true", nullptr);
        // execl returns only when it fails, so errno here is the refusal; had it succeeded the
        // child would have become true and ended with 0.
        return errno;
    };
    // EPERM comes from the system call filter and EACCES from Landlock, so the two expectations
    // show which layer refused.
    EXPECT_EQ(restricted(start), EPERM) << "start a program";
    EXPECT_EQ(underLandlockAlone(start), EACCES) << "start a program, under Landlock alone";
    // Checked in the parent: the refused creations left no file behind.
    EXPECT_FALSE(std::filesystem::exists(path("package/new")));
    EXPECT_FALSE(std::filesystem::exists(path("outside/new")));
    // SetUp wrote "{}", two bytes, so the size shows the file still has its first contents.
    EXPECT_EQ(std::filesystem::file_size(path("package/book.json")), 2u);
}

// The part that reads a request holds no right on the directory it writes to: it draws into a
// descriptor it was handed, which its parent puts in place.
TEST_F(SandboxTest, ARequestChangesNothingInTheOutputDirectory) {
    // Unlike restricted, this child is confined by a request and holds a descriptor of its own.
    const SandboxAccess request = SandboxAccess::forRequest(
        FileUrl::fromPath(path("package").string()), FileUrl::fromPath(path("resources").string()));
    const auto underRequest = [&](const std::function<int()>& step) {
        return inChild([&] {
            // Made before entering the sandbox, as a descriptor handed down by a parent would be.
            const int image = ::memfd_create("image", MFD_CLOEXEC);
            if (image < 0 || platform::enterSandbox(request).fileAccess != Restriction::enforced)
                return 254;
            const int result = step();
            // What it was handed stays writable.
            if (::write(image, "drawn", 5) != 5) return 253;
            return result;
        });
    };
    // As in ChangesNothingAndStartsNothing: Landlock refuses truncate only from ABI 3 on.
    const int truncation = landlockAbi() >= 3 ? EACCES : 0;
    const std::vector<Case> cases{
        {"create a file",
         [&] { return openRefusal(path("output/new.png"), O_WRONLY | O_CREAT | O_EXCL); }, EACCES},
        {"create an unnamed file",
         [&] { return openRefusal(path("output"), O_WRONLY | O_TMPFILE); }, EACCES},
        {"remove a file",
         [&] { return refusal(::unlink(path("output/earlier.png").c_str()) == 0); }, EACCES},
        {"rename a file",
         [&] {
             // Renaming within output needs rights to remove and create entries there, both
             // refused.
             return refusal(::rename(path("output/earlier.png").c_str(),
                                     path("output/renamed.png").c_str()) == 0);
         },
         EACCES},
        {"write a file", [&] { return openRefusal(path("output/earlier.png"), O_WRONLY); }, EACCES},
        {"truncate a file",
         [&] { return refusal(::truncate(path("output/earlier.png").c_str(), 0) == 0); },
         truncation},
        {"make a directory",
         [&] { return refusal(::mkdir(path("output/new").c_str(), 0755) == 0); }, EACCES},
    };
    // Each case runs in a fresh child confined by the request.
    for (const Case& each : cases) EXPECT_EQ(underRequest(each.step), each.refusal) << each.what;
    // The output directory keeps its entry count and earlier.png its contents, so no refused step
    // left a trace.
    EXPECT_EQ(treeOf(path("output")).size(), 2u);
    EXPECT_EQ(contentsOf(path("output/earlier.png")), "earlier");
}

TEST_F(SandboxTest, OpensNoTcpConnectionAndReachesNoOtherProcess) {
    // The ABI version decides which of Landlock's refusals below apply on this kernel.
    const int abi = landlockAbi();
    // Bound to loopback port 0 so the kernel picks a free port; getsockname then writes that port
    // into bound for the connect case.
    const platform::FileDescriptor tcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in bound = loopback(0);
    socklen_t length = sizeof bound;
    ASSERT_EQ(::bind(tcp.get(), reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    ASSERT_EQ(::getsockname(tcp.get(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    ASSERT_EQ(::listen(tcp.get(), 8), 0);

    const platform::FileDescriptor local(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Value-initialised, so sun_path[0] stays '\0' and the name is abstract; copying at most
    // sizeof - 2 bytes from index 1 leaves the last byte zero.
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    // The process id keeps the names of concurrent runs apart.
    const std::string name = "kestrin-sandbox-test-" + std::to_string(::getpid());
    name.copy(abstract.sun_path + 1, sizeof abstract.sun_path - 2);  // sun_path[0] '\0': abstract
    // The full structure length is bound, trailing zeros included, and connectRefusal passes the
    // same length, so the names match.
    ASSERT_EQ(::bind(local.get(), reinterpret_cast<sockaddr*>(&abstract), sizeof abstract), 0);
    ASSERT_EQ(::listen(local.get(), 8), 0);

    // The system call filter refuses every socket; without it, Landlock refuses TCP and, from its
    // sixth version on, abstract sockets and signals to processes outside the sandbox.
    struct Layered {
        // A step with two expected errors: one under the whole sandbox, one under Landlock alone.
        const char* what;
        std::function<int()> step;
        int refusal;          // by the whole sandbox
        int landlockRefusal;  // by Landlock alone
    };
    const std::vector<Layered> cases{
        {"connect over TCP", [&] { return connectRefusal(AF_INET, bound); }, EPERM,
         abi >= 4 ? EACCES : 0},
        {"connect to an abstract socket", [&] { return connectRefusal(AF_UNIX, abstract); }, EPERM,
         abi >= 6 ? EPERM : 0},
        {"signal the parent", [&] { return refusal(::kill(::getppid(), 0) == 0); },
         abi >= 6 ? EPERM : 0, abi >= 6 ? EPERM : 0},
        {"bind a TCP port",
         [] {
             // A fresh socket of the child's own: listening is not needed, only the bind.
             const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
             const sockaddr_in any = loopback(0);
             return refusal(::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0);
         },
         EPERM, abi >= 4 ? EACCES : 0},
    };
    for (const Layered& each : cases) {
        // The step must succeed in an unconfined child first, so each refusal below comes from the
        // sandbox and not from the setup.
        EXPECT_EQ(inChild(each.step), 0) << each.what << ", unrestricted";
        EXPECT_EQ(restricted(each.step), each.refusal) << each.what;
        EXPECT_EQ(underLandlockAlone(each.step), each.landlockRefusal)
            << each.what << ", under Landlock alone";
    }
}

// Where Landlock is hidden, entering the sandbox must report file access unavailable, and a file
// outside the package stays readable.
TEST_F(SandboxTest, RunsUnrestrictedWhereTheKernelHasNoLandlock) {
    const auto result = inChild([&] {
        testing_support::hideLandlock();
        if (platform::enterSandbox(access()).fileAccess != Restriction::unavailable) return 254;
        return openRefusal(path("outside/secret"), O_RDONLY);
    });
    EXPECT_EQ(result, 0);
}

// A preparation that changes nothing, so the program runs with whatever the kernel offers.
void present() {}

// Hides both Landlock and seccomp, giving the unconfined run that sandboxed output is compared
// with.
void hideKernelSandbox() {
    testing_support::hideLandlock();
    testing_support::hideSystemCallFilters();
}

// How many capabilities this process holds in its effective, permitted, inheritable and ambient
// sets, and in its bounding set when `bounding`.
int capabilitiesHeld(bool bounding) {
    // Version 3 of the header reads each set as _LINUX_CAPABILITY_U32S_3 32-bit words; a failed
    // read returns -1.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return -1;
    int held = 0;
    // The loop stops at the first number PR_CAPBSET_READ rejects, so it covers each capability
    // this kernel knows; capability 33, for example, is bit 1 of data[1].
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability) >= 0; ++capability) {
        const __u32 mask = CAP_TO_MASK(capability);
        const __user_cap_data_struct& sets = data[CAP_TO_INDEX(capability)];
        held += (sets.effective & mask) != 0 ? 1 : 0;
        held += (sets.permitted & mask) != 0 ? 1 : 0;
        held += (sets.inheritable & mask) != 0 ? 1 : 0;
        held += ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, capability, 0, 0) == 1 ? 1 : 0;
        // Counted only when asked, since a process without capabilities cannot empty its bounding
        // set.
        held += bounding && ::prctl(PR_CAPBSET_READ, capability) == 1 ? 1 : 0;
    }
    return held;
}

// Run as root too, the reader holds no capability: permission bits bind it as any user, and no
// privileged call is open to it.
TEST_F(SandboxTest, HoldsNoCapabilityWhoeverRunsIt) {
    // Mode none shuts the file to everyone but a process with capabilities that override
    // permission bits.
    const std::filesystem::path unreadable = directory_.write("package/unreadable", "secret");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // A process with capabilities (root) may empty its bounding set; one without may not.
    const bool bounding = capabilitiesHeld(false) > 0;
    // The child counts its own capabilities after entering the sandbox and must hold none.
    EXPECT_EQ(restricted([&] { return capabilitiesHeld(bounding); }), 0);
    expectRefusals({{"read a file that only its mode keeps closed",
                     [&] { return openRefusal(unreadable, O_RDONLY); }, EACCES}});
}

// Both programs as a host runs them: sandboxed, they draw exactly what they draw where the kernel
// has neither Landlock nor seccomp (text included, so fonts load), say nothing, and leave the
// package as it was.
TEST(SandboxedProgramsTest, DrawAsWithoutASandboxAndLeaveThePackageAsItWas) {
    // Both runs use Landlock's presence to decide which kernel features to hide, so the test needs
    // it.
    if (landlockAbi() < 1) GTEST_SKIP() << "this kernel has no Landlock";
    const testing_support::TemporaryDirectory packages;
    testing_support::BookPackageBuilder withCover;
    withCover.name = "Cover.kbook";
    // A link inside the package, pointing at the book's own file.
    withCover.symlink("book-link.json", "book.json");
    testing_support::BookPackageBuilder drawnCover;
    drawnCover.name = "Drawn.kbook";
    // With no cover image, the program draws one itself, text included, so fonts must load in the
    // sandbox.
    drawnCover.cover = std::nullopt;
    // Thai is written without spaces between words: its lines break where a word list says.
    testing_support::BookPackageBuilder thaiTitle;
    thaiTitle.name = "Thai.kbook";
    thaiTitle.cover = std::nullopt;
    thaiTitle.book = R"({"metadata": {"title": "ภาษาไทยเป็นภาษาที่เขียนติดกันโดยไม่เว้นวรรคระหว่างคำ",)"
                     R"( "authorName": "A. Writer"},)"
                     R"( "chapters": [{"title": "One", "text": "Once upon a time"}]})";
    const std::vector<std::string> packagePaths{withCover.write(packages).string(),
                                                drawnCover.write(packages).string(),
                                                thaiTitle.write(packages).string()};
    // Taken before any program runs and compared at the end: neither run may change the packages.
    const std::map<std::string, std::string> before = treeOf(packages.path());

    struct Program {
        const char* path;
        std::vector<std::string> options;
    };
    // The thumbnail program is given a size of 256; the preview program only the package and
    // output.
    const Program programs[] = {{KESTRIN_THUMBNAIL_PROGRAM, {"-s", "256"}},
                                {KESTRIN_PREVIEW_PROGRAM, {}}};
    for (const Program& program : programs) {
        for (const std::string& package : packagePaths) {
            SCOPED_TRACE(std::string(program.path) + " " + package);
            std::string drawn[2];
            // The sandboxed run goes first, filling drawn[0]; the run with the kernel sandbox
            // hidden fills drawn[1].
            for (const bool sandboxed : {true, false}) {
                const testing_support::TemporaryDirectory outputs;
                const std::filesystem::path output = outputs.path() / "out.png";
                std::vector<std::string> arguments = program.options;
                arguments.insert(arguments.end(), {package, output.string()});
                const testing_support::ProgramRun run = testing_support::runProgram(
                    program.path, arguments, sandboxed ? present : hideKernelSandbox);
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.output, "");
                // The output directory must hold out.png and nothing else beside it.
                EXPECT_EQ(treeOf(outputs.path()).size(), 2u)
                    << "the output directory holds more than the output";
                drawn[sandboxed ? 0 : 1] = contentsOf(output);
            }
            // A non-empty output rules out two equally empty files passing the comparison below.
            EXPECT_FALSE(drawn[0].empty());
            // Compared with == so that a mismatch does not print both images' bytes.
            EXPECT_TRUE(drawn[0] == drawn[1]) << "the sandbox changed what was drawn";
        }
    }
    EXPECT_EQ(treeOf(packages.path()), before);
}

// kestrin-info as a user runs it: sandboxed, it prints what it prints where the kernel has neither
// Landlock nor seccomp, a GIF cover included (decoded by an image loader module that gdk-pixbuf
// loads once the filter is in place), and says nothing more.
TEST(SandboxedProgramsTest, KestrinInfoPrintsAsWithoutASandbox) {
    if (landlockAbi() < 1) GTEST_SKIP() << "this kernel has no Landlock";
    const testing_support::TemporaryDirectory packages;
    testing_support::BookPackageBuilder gifCover;
    gifCover.name = "Gif.kbook";
    // A GIF cover makes kestrin-info decode it with an image loader module loaded after the filter
    // is in place.
    gifCover.cover = contentsOf(KESTRIN_TEST_DATA "/images/image-gif/samples/sample_1.gif");
    testing_support::BookPackageBuilder drawnCover;
    drawnCover.name = "Drawn.kbook";
    drawnCover.cover = std::nullopt;
    struct Command {
        std::vector<std::string> arguments;
        const char* expected;  // a part of what it prints
    };
    // The first command prints JSON with the cover's width; --why prints a line naming the cover.
    const Command commands[] = {
        {{gifCover.write(packages).string()}, R"("cover":{"width":)"},
        {{"--why", drawnCover.write(packages).string()}, "cover: "},
    };
    const std::map<std::string, std::string> before = treeOf(packages.path());
    for (const Command& command : commands) {
        SCOPED_TRACE(command.arguments.back());
        const testing_support::ProgramRun sandboxed =
            testing_support::runProgram(KESTRIN_INFO_PROGRAM, command.arguments);
        const testing_support::ProgramRun unrestricted =
            testing_support::runProgram(KESTRIN_INFO_PROGRAM, command.arguments, hideKernelSandbox);
        EXPECT_EQ(sandboxed.status, 0);
        EXPECT_NE(sandboxed.output.find(command.expected), std::string::npos) << sandboxed.output;
        // Sandboxed output must equal the unconfined output exactly, not only contain the expected
        // part.
        EXPECT_EQ(sandboxed.output, unrestricted.output);
    }
    EXPECT_EQ(treeOf(packages.path()), before);
}

// kestrin-info reads in a child of its own, bounded as the drawing programs are, and passes on
// none of what its caller left open: here a socket, which the caller holds.
TEST(SandboxedProgramsTest, KestrinInfoReadsInABoundedChild) {
    // Needs no Landlock check: it looks only at descriptors and at how reading ends.
    const testing_support::TemporaryDirectory packages;
    const std::string package = testing_support::BookPackageBuilder().write(packages).string();
    int ends[2];
    // No close-on-exec flag, so both ends pass to the program unless it closes them itself.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);  // inherited by the program
    const platform::FileDescriptor inherited(ends[0]);
    const platform::FileDescriptor peer(ends[1]);
    std::vector<std::string> sockets;
    const testing_support::HeldRun held = testing_support::runProgramHoldingItsChild(
        KESTRIN_INFO_PROGRAM, {"--timeout", "0.2", package}, [&](pid_t program, pid_t reader) {
            for (const pid_t process : {program, reader}) {
                const auto fds = "/proc/" + std::to_string(process) + "/fd";
                for (const auto& fd : std::filesystem::directory_iterator(fds)) {
                    // The error_code overload keeps a descriptor that closes during the listing
                    // from throwing; its target is then empty and does not match.
                    std::error_code error;
                    const std::string target = std::filesystem::read_symlink(fd, error).string();
                    // rfind at position 0 tests whether the target starts with "socket:".
                    if (target.rfind("socket:", 0) == 0) sockets.push_back(fd.path().string());
                }
            }
        });
    // held is false when no reading child was held, that is, when kestrin-info read the package in
    // its own process.
    ASSERT_TRUE(held.held) << "kestrin-info read the package itself";
    EXPECT_EQ(sockets, std::vector<std::string>{});
    // The held reader never answers, so the 0.2 second timeout ends the run with status 1 and
    // prints no title.
    EXPECT_EQ(held.run.status, 1);
    EXPECT_NE(held.run.output.find("reading took longer than 0.2 seconds"), std::string::npos)
        << held.run.output;
    EXPECT_EQ(held.run.output.find("title"), std::string::npos) << held.run.output;
}

// Each program enters the whole sandbox before it reads the package: where the kernel has Landlock
// and seccomp but refuses either restriction, it reads nothing, writes nothing and fails.
TEST(SandboxedProgramsTest, EveryProgramRefusesToRunLessConfined) {
    // Without Landlock there would be no restriction for the kernel to refuse.
    if (landlockAbi() < 1) GTEST_SKIP() << "this kernel has no Landlock";
    const testing_support::TemporaryDirectory packages;
    const std::string package = testing_support::BookPackageBuilder().write(packages).string();
    const testing_support::TemporaryDirectory outputs;
    const std::string output = (outputs.path() / "out.png").string();

    struct Refusal {
        const char* what;
        std::function<void()> prepare;
    };
    // refuseSystemCall makes the kernel fail one call: landlock_restrict_self with EPERM, or
    // seccomp with ENOMEM.
    const Refusal refusals[] = {
        {"landlock_restrict_self",
         [] { testing_support::refuseSystemCall(SYS_landlock_restrict_self, EPERM); }},
        {"seccomp", [] { testing_support::refuseSystemCall(SYS_seccomp, ENOMEM); }},
    };
    // The first element is the program, the rest its arguments; kestrin-info takes no output path.
    const std::vector<std::string> commands[] = {
        {KESTRIN_THUMBNAIL_PROGRAM, package, output},
        {KESTRIN_PREVIEW_PROGRAM, package, output},
        {KESTRIN_INFO_PROGRAM, package},
    };
    for (const Refusal& refusal : refusals) {
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command.front() + " where the kernel refuses " + refusal.what);
            // Each program runs with one of the two calls refused.
            const testing_support::ProgramRun run = testing_support::runProgram(
                command.front(), {command.begin() + 1, command.end()}, refusal.prepare);
            EXPECT_EQ(run.status, 1);
            // The output must name the refused call, and the next check shows no title was
            // printed.
            EXPECT_NE(run.output.find(refusal.what), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("title"), std::string::npos) << run.output;
            // The one output directory is shared by every run, so it stays empty only if no
            // program wrote.
            EXPECT_TRUE(std::filesystem::is_empty(outputs.path()));
        }
    }
}

}  // namespace
