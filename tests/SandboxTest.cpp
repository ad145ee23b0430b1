// What a sandboxed process can still reach. Every restricted case runs in a forked child, so the
// test runner itself stays unrestricted.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Sandbox.h"
#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

namespace {

using platform::Confinement;
using platform::FileUrl;
using platform::SandboxAccess;
using testing_support::inChild;

// Passing LANDLOCK_CREATE_RULESET_VERSION with no attributes makes the syscall return the highest
// ABI the kernel supports instead of a descriptor. Any negative result, from a kernel without
// Landlock or with it disabled, becomes 0.
int landlockAbi() {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi < 0 ? 0 : static_cast<int>(abi);
}

// 0 when the call succeeded, else the error it set.
int refusal(bool succeeded) { return succeeded ? 0 : errno; }

// refusal() reads errno before close() runs, so close cannot overwrite it. A successful descriptor
// is closed at once so that no case leaks one. The mode 0644 matters only with O_CREAT.
int openRefusal(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    const int result = refusal(fd >= 0);
    if (fd >= 0) ::close(fd);
    return result;
}

// Same pattern for listing. opendir needs read access to the directory itself.
int listRefusal(const std::filesystem::path& path) {
    DIR* directory = ::opendir(path.c_str());
    const int result = refusal(directory != nullptr);
    if (directory != nullptr) ::closedir(directory);
    return result;
}

// A TCP socket or an abstract unix socket that the test runner listens on.
class Listener {
  public:
    // Only creates the socket. Binding and listening are left to the test, which needs the bound
    // address in between.
    explicit Listener(int domain) : fd_(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Listener() { ::close(fd_); }
    // Copying is deleted so that only one object closes the descriptor.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in loopback(in_port_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is stored as given, so callers pass it in network order. Port 0 asks bind for a
    // free port.
    address.sin_port = port;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connects a fresh socket and reports 0 or errno. sizeof address gives each address type its own
// length: sockaddr_in for TCP, sockaddr_un for unix sockets.
template <typename Address>
int connectRefusal(int domain, const Address& address) {
    const int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int result =
        refusal(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
    return result;
}

// A step returns 0 or an errno, so its result can cross the fork as a plain number.
struct Case {
    const char* what;
    std::function<int()> step;
    int refusal;  // the error expected, 0 when the step is allowed
};

// Each test gets a fresh tree: package (readable), outside (never granted), and output
// (replaceable), which holds an earlier file.
class SandboxTest : public testing::Test {
  protected:
    void SetUp() override {
        // Skips rather than fails, since without Landlock no restriction can be tested.
        if (landlockAbi() < 1) GTEST_SKIP() << "this kernel has no Landlock";
        directory_.write("package/book.json", "{}");
        directory_.write("package/assets/cover.png", "png");
        directory_.write("outside/secret", "secret");
        directory_.write("output/earlier.png", "earlier");
        // The link sits inside the package but points to outside/secret. Reading through it checks
        // that access follows the target, not the link's location.
        std::filesystem::create_symlink("../outside/secret", path("package/link-out"));
        // A program the sandbox may read but must not start.
        std::filesystem::copy_file("/bin/true", path("package/true"));
    }

    std::filesystem::path path(const std::string& relative) const {
        return directory_.path() / relative;
    }

    // Read access beneath package and replace access in output, nothing else.
    SandboxAccess access() const {
        return {{FileUrl::fromPath(path("package").string())},
                FileUrl::fromPath(path("output").string())};
    }

    // Runs `step` in a child restricted to reading beneath "package" and replacing files in
    // "output".
    int restricted(const std::function<int()>& step) const {
        return inChild([&] {
            // 254 is not an errno any case expects, so a child that failed to enter the sandbox
            // fails every comparison instead of passing an allowed case.
            if (platform::enterSandbox(access()) != Confinement::restricted) return 254;
            return step();
        });
    }

    void expectRefusals(const std::vector<Case>& cases) const {
        for (const Case& each : cases) {
            EXPECT_EQ(restricted(each.step), each.refusal) << each.what;
        }
    }

    testing_support::TemporaryDirectory directory_;
};

// Listing and reading are allowed beneath package. Everything else gives EACCES, including output,
// which is granted for replacing files but not for reading them.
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

TEST_F(SandboxTest, ChangesNothingAndStartsNothing) {
    // Below ABI 3 the truncate right does not exist, so truncate() is not controlled and the step
    // is expected to succeed.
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
             return refusal(
                 ::rename(path("package/book.json").c_str(), path("package/new").c_str()) == 0);
         },
         EACCES},
        {"truncate a file",
         [&] { return refusal(::truncate(path("package/book.json").c_str(), 0) == 0); },
         truncation},
        {"start a program",
         [&] {
             ::execl(path("package/true").c_str(), "true", nullptr);
             // execl returns only on failure. The file may be read, but execute is not granted,
             // hence EACCES.
             return errno;
         },
         EACCES},
    });
    // Checked from the unrestricted parent: no refused step changed the tree, and book.json still
    // holds its 2 bytes.
    EXPECT_FALSE(std::filesystem::exists(path("package/new")));
    EXPECT_FALSE(std::filesystem::exists(path("outside/new")));
    EXPECT_EQ(std::filesystem::file_size(path("package/book.json")), 2u);
}

// The output is written to a temporary file opened before entering the sandbox, then renamed over
// the earlier file. The descriptor opened before the restriction can still be written, so the
// sandbox only has to allow the rename within output.
TEST_F(SandboxTest, ReplacesItsOutputThroughATemporaryFileOpenedBefore) {
    const std::string temporary = path("output/.earlier.png.part").string();
    const std::string output = path("output/earlier.png").string();
    const int result = inChild([&] {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // O_EXCL fails if a temporary file is already there. Any failure in setup returns 254.
        if (fd < 0 || platform::enterSandbox(access()) != Confinement::restricted) return 254;
        if (::write(fd, "drawn", 5) != 5) return errno;
        return refusal(::rename(temporary.c_str(), output.c_str()) == 0);
    });
    EXPECT_EQ(result, 0);
    std::ifstream written(output);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "drawn");
    // The rename consumed the temporary name.
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // After a failure the temporary file goes.
    directory_.write("output/.failed.part", "");
    // Removing a leftover temporary file in output is allowed, so a failed drawing can clean up
    // after itself.
    EXPECT_EQ(
        restricted([&] { return refusal(::unlink(path("output/.failed.part").c_str()) == 0); }), 0);
}

// TCP bind and connect rights arrive with ABI 4, and scoping of abstract unix sockets and signals
// with ABI 6. Below those versions each step is expected to succeed even when restricted.
TEST_F(SandboxTest, OpensNoTcpConnectionAndReachesNoOtherProcess) {
    const int abi = landlockAbi();
    const Listener tcp(AF_INET);
    sockaddr_in bound = loopback(0);
    socklen_t length = sizeof bound;
    ASSERT_EQ(::bind(tcp.fd(), reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    // Reads back the port the kernel chose for port 0, so that children connect to this listener.
    ASSERT_EQ(::getsockname(tcp.fd(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    ASSERT_EQ(::listen(tcp.fd(), 8), 0);

    const Listener local(AF_UNIX);
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    const std::string name = "kestrin-sandbox-test-" + std::to_string(::getpid());
    // sun_path[0] stays zero from the value initialisation, which makes the name abstract. Copying
    // at most sizeof - 2 bytes leaves a trailing zero. bind and connect both pass the whole struct
    // length, so the padding is part of the name on both sides. The pid keeps concurrent runs from
    // sharing a name.
    name.copy(abstract.sun_path + 1, sizeof abstract.sun_path - 2);  // sun_path[0] '\0': abstract
    ASSERT_EQ(::bind(local.fd(), reinterpret_cast<sockaddr*>(&abstract), sizeof abstract), 0);
    ASSERT_EQ(::listen(local.fd(), 8), 0);

    const std::vector<Case> cases{
        {"connect over TCP", [&] { return connectRefusal(AF_INET, bound); }, abi >= 4 ? EACCES : 0},
        {"connect to an abstract socket", [&] { return connectRefusal(AF_UNIX, abstract); },
         abi >= 6 ? EPERM : 0},
        {"signal the parent", [&] { return refusal(::kill(::getppid(), 0) == 0); },
         abi >= 6 ? EPERM : 0},
    };
    for (const Case& each : cases) {
        // The step first runs unrestricted and must succeed there, so a refusal under the sandbox
        // comes from the sandbox and not from the setup.
        EXPECT_EQ(inChild(each.step), 0) << each.what << ", unrestricted";
        EXPECT_EQ(restricted(each.step), each.refusal) << each.what;
    }
    // Binding even an ephemeral loopback port is expected to be refused from ABI 4, because no
    // port is granted.
    EXPECT_EQ(
        restricted([] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in any = loopback(0);
            return refusal(::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0);
        }),
        abi >= 4 ? EACCES : 0)
        << "bind a TCP port";
}

// After hideLandlock(), enterSandbox must report unavailable and leave the child unrestricted, so
// reading outside succeeds and returns 0.
TEST_F(SandboxTest, RunsUnrestrictedWhereTheKernelHasNoLandlock) {
    const int result = inChild([&] {
        testing_support::hideLandlock();
        if (platform::enterSandbox(access()) != Confinement::unavailable) return 254;
        return openRefusal(path("outside/secret"), O_RDONLY);
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
