// Where both programs put what they draw: only ever a regular file outside the package, in place
// when it exists (the caller may hold it open), whole or not at all; and a run that is stopped,
// killed or too slow leaves nothing and changes nothing.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/FileDescriptor.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/FileTree.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using testing_support::BookPackageBuilder;
using testing_support::contentsOf;
using testing_support::ProgramRun;
using testing_support::TemporaryDirectory;
using testing_support::treeOf;

// The first eight bytes of any PNG, used to recognise that a run wrote an image.
const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);

// A program under test: its row name, its executable, and the options placed before INPUT and
// OUTPUT.
struct Program {
    const char* name;
    const char* path;
    std::vector<std::string> options;
};

std::ostream& operator<<(std::ostream& out, const Program& program) { return out << program.name; }

// Both programs are set to write PNG, the thumbnail at 64 pixels and the preview at a quarter
// scale, so every signature check applies to both.
const Program thumbnail{"Thumbnail", KESTRIN_THUMBNAIL_PROGRAM, {"-s", "64"}};
const Program preview{"Preview", KESTRIN_PREVIEW_PROGRAM, {"--scale", "0.25", "--format", "png"}};

// Both programs keep to the same rules, each tested as a row of its own.
const auto eachProgram = testing::Values(thumbnail, preview);

// The program's own options go first, then the caller's arguments in their given order.
std::vector<std::string> argumentsFor(const Program& program,
                                      const std::vector<std::string>& rest) {
    std::vector<std::string> arguments = program.options;
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

ProgramRun run(const Program& program, const std::vector<std::string>& rest) {
    return testing_support::runProgram(program.path, argumentsFor(program, rest));
}

// lstat examines a link itself rather than where it leads, so a link left at OUTPUT shows up as a
// link. A missing path records a failure and returns a zeroed stat.
struct stat statusOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) ADD_FAILURE() << path << " is missing";
    return status;
}

// A package, and a folder apart from it for the output.
class OutputFile : public ::testing::Test {
  protected:
    // packages and outputs are separate temporary folders, so the output folder lies outside every
    // package.
    void SetUp() override {
        package = BookPackageBuilder().write(packages);
        // Made beside the real package, so a failing run sees the same surroundings as a passing
        // one.
        broken = packages.path() / "Broken.kbook";
        std::filesystem::create_directory(broken);
    }

    // The output directory's entries and the package's, to compare before and after.
    std::map<std::string, std::string> everything() const {
        // Output entries are keyed under "out/" so they cannot collide with names from the package
        // folder.
        std::map<std::string, std::string> entries = treeOf(packages.path());
        for (const auto& [name, entry] : treeOf(outputs.path())) entries["out/" + name] = entry;
        return entries;
    }

    TemporaryDirectory packages;
    TemporaryDirectory outputs;
    std::filesystem::path package;
    std::filesystem::path broken;  // no manifest: exit 1
};

// Each OutputPlacement test runs once per program.
class OutputPlacement : public OutputFile, public testing::WithParamInterface<Program> {};

INSTANTIATE_TEST_SUITE_P(, OutputPlacement, eachProgram, testing_support::rowName<Program>);

struct NotAFileCase {
    const char* name;
    // Makes the output in `folder` and returns it, or nothing where this run cannot; `kept` holds
    // what must stay open for the run.
    std::optional<std::filesystem::path> (*make)(const std::filesystem::path& folder,
                                                 platform::FileDescriptor& kept);
};

std::ostream& operator<<(std::ostream& out, const NotAFileCase& c) { return out << c.name; }

class NotAFile : public OutputFile,
                 public testing::WithParamInterface<std::tuple<NotAFileCase, Program>> {};

TEST_P(NotAFile, IsWrongUsageAndStaysAsItWas) {
    const auto& [c, program] = GetParam();
    // -1 means nothing is held. A case that must keep a socket open puts its descriptor here, and
    // it stays open until the test ends.
    platform::FileDescriptor kept(-1);
    const std::optional<std::filesystem::path> output = c.make(outputs.path(), kept);
    // nullopt means this run cannot make the file at all; an empty path means making it failed,
    // which the next line turns into a failure.
    if (!output) GTEST_SKIP() << "only root makes this kind of file";
    ASSERT_FALSE(output->empty()) << "the output could not be made";
    // The snapshot is taken after the odd file exists, so only the run's own changes are compared.
    const auto before = everything();
    const ProgramRun result = run(program, {package.string(), output->string()});
    // Status 2 is the usage-error status, the same as for a bad option.
    EXPECT_EQ(result.status, 2) << *output << "\n" << result.output;
    EXPECT_NE(result.output.find("OUTPUT must be a regular file"), std::string::npos)
        << result.output;
    EXPECT_EQ(everything(), before);
}

std::optional<std::filesystem::path> fifoIn(const std::filesystem::path& folder,
                                            platform::FileDescriptor&) {
    const std::filesystem::path fifo = folder / "fifo.png";
    // A failed mkfifo returns an empty path, which fails the test instead of skipping it.
    if (::mkfifo(fifo.c_str(), 0644) != 0) return std::filesystem::path();
    return fifo;
}

std::optional<std::filesystem::path> directoryIn(const std::filesystem::path& folder,
                                                 platform::FileDescriptor&) {
    const std::filesystem::path directory = folder / "directory.png";
    // A directory named like an image, so the name alone does not give it away.
    std::filesystem::create_directory(directory);
    return directory;
}

std::optional<std::filesystem::path> socketIn(const std::filesystem::path& folder,
                                              platform::FileDescriptor& kept) {
    const std::filesystem::path socketPath = folder / "socket.png";
    // The socket file exists only once bound. Its descriptor goes into kept so the socket lives
    // through the run.
    kept = platform::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and at most one byte fewer than sun_path holds is copied, so the
    // path stays NUL-terminated.
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound =
        ::bind(kept.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    return bound ? socketPath : std::filesystem::path();
}

// A device like /dev/null, which a run as root once replaced.
std::optional<std::filesystem::path> deviceIn(const std::filesystem::path& folder,
                                              platform::FileDescriptor&) {
    // Making device nodes needs root, so other users skip this row.
    if (::geteuid() != 0) return std::nullopt;
    const std::filesystem::path device = folder / "null";
    // A failing mknod as root gives an empty path, which fails the test.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        return std::filesystem::path();
    }
    return device;
}

INSTANTIATE_TEST_SUITE_P(
    OutputPlacement, NotAFile,
    testing::Combine(testing::Values(NotAFileCase{"Fifo", fifoIn},
                                     NotAFileCase{"Directory", directoryIn},
                                     NotAFileCase{"Socket", socketIn},
                                     NotAFileCase{"TheOutputFolder",
                                                  [](const std::filesystem::path& folder,
                                                     platform::FileDescriptor&) {
                                                      // The output folder itself as OUTPUT: a directory
                                                      // that already exists.
                                                      return std::optional(folder);
                                                  }},
                                     NotAFileCase{"Device", deviceIn}),
                     eachProgram),
    testing_support::rowNames<NotAFile::ParamType>);

// The places a run is given: the package, its output folder, and a link to the package there.
struct Places {
    std::filesystem::path package;
    std::filesystem::path outputs;
    std::filesystem::path linkedInput;
};

struct InsideCase {
    const char* name;
    bool linkedInput;  // INPUT named through a link to the package
    std::filesystem::path (*output)(const Places&);
};

std::ostream& operator<<(std::ostream& out, const InsideCase& c) { return out << c.name; }

class OutputInside : public OutputFile,
                     public testing::WithParamInterface<std::tuple<InsideCase, Program>> {};

// However it is named: directly, through a link to the package, or with INPUT a link.
TEST_P(OutputInside, IsRefusedAndThePackageStaysAsItWas) {
    const auto& [c, program] = GetParam();
    // Two links to the package: one in the output folder for naming OUTPUT, and one beside the
    // package for naming INPUT.
    std::filesystem::create_directory_symlink(package, outputs.path() / "package-link");
    std::filesystem::create_directory_symlink(package, packages.path() / "input-link");
    const Places places{package, outputs.path(), packages.path() / "input-link"};
    // With linkedInput the program sees only the link, so it has to find the package's real place
    // to tell that OUTPUT lies inside it.
    const std::filesystem::path input = c.linkedInput ? places.linkedInput : package;
    const std::filesystem::path output = c.output(places);
    // Taken after the links exist, so only the run's changes count.
    const auto before = everything();
    const ProgramRun result = run(program, {input.string(), output.string()});
    EXPECT_EQ(result.status, 2) << output << "\n" << result.output;
    EXPECT_NE(result.output.find("OUTPUT lies inside the package"), std::string::npos)
        << result.output;
    EXPECT_EQ(everything(), before);
}

// Rows cover the existing book file, new files at the top and in assets, the existing cover, a new
// file reached through package-link, and, with INPUT a link, an OUTPUT named directly or through
// that same link.
INSTANTIATE_TEST_SUITE_P(
    OutputPlacement, OutputInside,
    testing::Combine(
        testing::Values(
            InsideCase{"BookFile", false, [](const Places& p) { return p.package / "book.json"; }},
            InsideCase{"NewFile", false, [](const Places& p) { return p.package / "new.png"; }},
            InsideCase{"CoverFile", false,
                       [](const Places& p) { return p.package / "assets" / "cover.png"; }},
            InsideCase{"NewFileInAssets", false,
                       [](const Places& p) { return p.package / "assets" / "new.png"; }},
            InsideCase{"ThroughAPackageLink", false,
                       [](const Places& p) { return p.outputs / "package-link" / "new.png"; }},
            InsideCase{"LinkedInputBookFile", true,
                       [](const Places& p) { return p.package / "book.json"; }},
            InsideCase{"LinkedInputNewFile", true,
                       [](const Places& p) { return p.linkedInput / "new.png"; }}),
        eachProgram),
    testing_support::rowNames<OutputInside::ParamType>);

// A folder of the package bound elsewhere (which takes root) is still the package's.
TEST_P(OutputPlacement, AnOutputInAFolderOfThePackageBoundElsewhereIsRefused) {
    // A status that the programs' 0, 1 and 2 and the 100 + status below never take, used to tell a
    // failed setup from a result.
    constexpr int noMountNamespace = 200;
    const Program& program = GetParam();
    const std::filesystem::path bound = outputs.path() / "bound";
    std::filesystem::create_directory(bound);
    const auto before = everything();
    for (const char* name : {"new.png", "cover.png"}) {
        const std::filesystem::path output = bound / name;
        // Runs in a child so that the namespace and the mount stay out of the test process.
        const auto status = testing_support::inChild([&] {
            // Creates a new mount namespace, makes its mounts private so the bind does not spread
            // to the host, then binds package/assets onto bound.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount((package / "assets").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) !=
                    0) {
                return noMountNamespace;
            }
            // new.png would be a new file in the package's assets; cover.png is named as the cover
            // in that folder is.
            const ProgramRun result = run(program, {package.string(), output.string()});
            if (result.output.find("OUTPUT lies inside the package") == std::string::npos) {
                // A wrong message shifts the status by 100, so a status of 2 given for another
                // reason reads as 102 and fails.
                return 100 + result.status;
            }
            return result.status;
        });
        // Without the rights to make a namespace, the row is skipped rather than failed.
        if (status == noMountNamespace) GTEST_SKIP() << "no mount namespace to bind in";
        EXPECT_EQ(status, 2) << output;
    }
    // From the test's own namespace the bind never happened, so this checks the package and an
    // empty bound folder.
    EXPECT_EQ(everything(), before);
}

TEST_P(OutputPlacement, AnOutputWithAnotherHardLinkIsRefused) {
    const std::filesystem::path output = outputs.path() / "card.png";
    testing_support::TemporaryDirectory elsewhere;
    // The other name lives in a separate folder, outside everything() compares, so its contents
    // are checked on their own below.
    const std::filesystem::path other = elsewhere.write("other.png", "another name");
    // OUTPUT now has a link count of 2, so writing it in place would change the other name as
    // well.
    std::filesystem::create_hard_link(other, output);
    const auto before = everything();
    const ProgramRun result = run(GetParam(), {package.string(), output.string()});
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find("OUTPUT has more than one hard link"), std::string::npos);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(contentsOf(other), "another name");
}

TEST_P(OutputPlacement, ALinkAtOutputIsReplacedNotWrittenThrough) {
    testing_support::TemporaryDirectory elsewhere;
    const std::filesystem::path target = elsewhere.write("target.png", "target");
    const std::filesystem::path output = outputs.path() / "link.png";
    // A link to an existing file elsewhere; following it would overwrite that file.
    std::filesystem::create_symlink(target, output);
    const ProgramRun result = run(GetParam(), {package.string(), output.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    // lstat shows a regular file where the link was.
    EXPECT_TRUE(S_ISREG(statusOf(output).st_mode));
    EXPECT_EQ(contentsOf(output).substr(0, 8), pngSignature);
    EXPECT_EQ(contentsOf(target), "target");
    // Any temporary file left beside OUTPUT would raise this count.
    EXPECT_EQ(treeOf(outputs.path()).size(), 2u) << "a temporary file was left";
}

// The convention of tumbler (behind Thunar): it makes OUTPUT, holds it open, runs the program and
// reads the image through the descriptor it holds. The file keeps its permissions.
TEST_P(OutputPlacement, AnExistingOutputIsWrittenInPlaceForWhoeverHoldsItOpen) {
    const std::filesystem::path output = outputs.path() / "held.png";
    // O_EXCL ensures this test created the file. The mode given to open is cut by the umask, hence
    // the fchmod after it.
    const int held = ::open(output.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fchmod(held, 0640), 0);
    // Longer than the image, so that the rest must go.
    const std::string earlier(1 << 20, 'x');
    ASSERT_EQ(::write(held, earlier.data(), earlier.size()), ssize_t(earlier.size()));
    // The inode number, which shows the same file was written rather than a new one renamed over
    // it.
    const ino_t inode = statusOf(output).st_ino;

    const ProgramRun result = run(GetParam(), {package.string(), output.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    struct stat status {};
    ASSERT_EQ(::fstat(held, &status), 0);
    // The same inode means the file was written in place.
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(status.st_nlink, 1u) << "the file held open is no longer OUTPUT";
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Shorter than the earlier contents, so the run cut off the rest.
    EXPECT_LT(status.st_size, off_t(earlier.size()));
    std::string read(static_cast<std::size_t>(status.st_size), '\0');
    // Read from offset 0 through the held descriptor, as the holder would, then compared with what
    // the path now gives.
    EXPECT_EQ(::pread(held, read.data(), read.size(), 0), ssize_t(read.size()));
    EXPECT_EQ(read.substr(0, 8), pngSignature);
    EXPECT_EQ(read, contentsOf(output));
    ::close(held);
}

TEST_P(OutputPlacement, AFailedRunLeavesAnExistingOutputAsItWasAndMakesNoNewOne) {
    const Program& program = GetParam();
    // One output that exists and one that does not, both run with the broken package.
    const std::filesystem::path existing = outputs.write("existing.png", "earlier");
    const std::filesystem::path absent = outputs.path() / "absent.png";
    const auto before = everything();
    for (const std::filesystem::path& output : {existing, absent}) {
        const ProgramRun result = run(program, {broken.string(), output.string()});
        // Status 1 marks a failure to read, as opposed to 2 for usage.
        EXPECT_EQ(result.status, 1) << result.output;
        // The output is exactly the program's file name, the INPUT and the reason, with nothing
        // else printed.
        EXPECT_EQ(result.output, std::filesystem::path(program.path).filename().string() + ": " +
                                     broken.string() +
                                     ": The file does not exist. (NSCocoaErrorDomain error 260)\n");
    }
    EXPECT_EQ(everything(), before);
    // everything() compares entries; this also compares the file's bytes.
    EXPECT_EQ(contentsOf(existing), "earlier");
}

// A file system without unnamed files gets the new file under a temporary name beside OUTPUT,
// renamed at the end.
TEST_P(OutputPlacement, WithoutUnnamedFilesANewOutputStillAppearsWholeAndAlone) {
    const Program& program = GetParam();
    const std::filesystem::path output = outputs.path() / "new.png";
    // The broken package runs first, so its failure must leave no temporary name; the real package
    // then runs and must leave the whole image.
    for (const std::filesystem::path& input : {broken, package}) {
        const ProgramRun result = testing_support::runProgram(
            program.path, argumentsFor(program, {input.string(), output.string()}),
            testing_support::refuseUnnamedFiles);
        // 0 for the package, 1 for the broken folder.
        EXPECT_EQ(result.status, input == package ? 0 : 1) << result.output;
    }
    EXPECT_EQ(contentsOf(output).substr(0, 8), pngSignature);
    // Counted after both the failed and the passing run, so a temporary name left by either would
    // raise it.
    EXPECT_EQ(treeOf(outputs.path()).size(), 2u) << "a temporary file was left";
}

// The full size is reserved before the existing file is touched.
TEST_P(OutputPlacement, AFullDiskLeavesAnExistingOutputAsItWas) {
    const Program& program = GetParam();
    const std::filesystem::path existing = outputs.write("existing.png", "earlier");
    const ProgramRun result = testing_support::runProgram(
        program.path, argumentsFor(program, {package.string(), existing.string()}),
        [] { testing_support::refuseSystemCall(SYS_fallocate, ENOSPC); });
    EXPECT_EQ(result.status, 1);
    // The system's own text for ENOSPC, with its number, follows the path.
    EXPECT_EQ(result.output, std::filesystem::path(program.path).filename().string() + ": " +
                                 existing.string() +
                                 ": No space left on device (generic error 28)\n");
    // The space is reserved before anything is written, so the earlier bytes survive.
    EXPECT_EQ(contentsOf(existing), "earlier");
}

// The programs read the package in a process of their own; these runs hold that process stopped
// before it does anything, and then end it, the program, or wait for the time limit.
class HeldReader : public OutputFile {
  protected:
    // Runs `program` on an existing and on a new OUTPUT with `meanwhile`; expects nothing written
    // and `status`.
    void expectNothingWritten(const Program& program, const std::vector<std::string>& options,
                              const std::function<void(pid_t program, pid_t held)>& meanwhile,
                              int status, const std::string& saying) {
        const std::filesystem::path existing = outputs.write("existing.png", "earlier");
        const std::filesystem::path absent = outputs.path() / "absent.png";
        const auto before = everything();
        // The existing file must keep its bytes and the absent one must stay absent, on each pass.
        for (const std::filesystem::path& output : {existing, absent}) {
            std::vector<std::string> arguments = argumentsFor(program, options);
            arguments.insert(arguments.end(), {package.string(), output.string()});
            // The reader child is held stopped, and meanwhile receives the program's pid and the
            // held reader's pid.
            const testing_support::HeldRun held =
                testing_support::runProgramHoldingItsChild(program.path, arguments, meanwhile);
            // held is false when the program never started a reader, meaning it read the package
            // in its own process.
            EXPECT_TRUE(held.held) << "the program read the package itself";
            EXPECT_EQ(held.run.status, status) << held.run.output;
            // An empty saying is always found, since find("") returns 0, so such a caller checks
            // no message.
            EXPECT_NE(held.run.output.find(saying), std::string::npos) << held.run.output;
            EXPECT_EQ(everything(), before) << output;
        }
        EXPECT_EQ(contentsOf(existing), "earlier");
    }
};

class InterruptedRun : public HeldReader, public testing::WithParamInterface<Program> {};

INSTANTIATE_TEST_SUITE_P(, InterruptedRun, eachProgram, testing_support::rowName<Program>);

TEST_P(InterruptedRun, ATimedOutReadEndsWithStatusOneAndNothingWritten) {
    // The reader is never released, so only the 0.2-second limit ends the run.
    expectNothingWritten(
        GetParam(), {"--timeout", "0.2"}, [](pid_t, pid_t) {}, 1,
        "reading took longer than 0.2 seconds. (NSCocoaErrorDomain error 256)");
}

TEST_P(InterruptedRun, AKilledReaderEndsWithStatusOneAndNothingWritten) {
    // The held reader is killed outright; the program must report signal 9 and write nothing.
    expectNothingWritten(
        GetParam(), {}, [](pid_t, pid_t held) { ::kill(held, SIGKILL); }, 1,
        "reading ended by signal 9. (NSCocoaErrorDomain error 256)");
}

// Even a reader let go once its program is dead writes nothing anywhere. (The run that the test
// collects ends only when the reader has ended too, as the reader holds its output open.)
struct SignalCase {
    const char* name;
    int signal;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) { return out << c.name; }

class KilledProgram : public HeldReader,
                      public testing::WithParamInterface<std::tuple<SignalCase, Program>> {};

TEST_P(KilledProgram, LeavesNothingEvenWhenItsReaderGoesOn) {
    expectNothingWritten(
        std::get<Program>(GetParam()), {},
        [signal = std::get<SignalCase>(GetParam()).signal](pid_t program, pid_t held) {
            ::kill(program, signal);
            siginfo_t ended{};
            ::waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOWAIT);
            testing_support::releaseHeld(held);
        },
        -1, "");
}

INSTANTIATE_TEST_SUITE_P(InterruptedRun, KilledProgram,
                         testing::Combine(testing::Values(SignalCase{"Terminated", SIGTERM},
                                                          SignalCase{"Killed", SIGKILL}),
                                          eachProgram),
                         testing_support::rowNames<KilledProgram::ParamType>);

// The memory file `name` as the held reader has it, opened anew for writing.
int openMemoryFileOf(pid_t held, const std::string& name) {
    // Each entry under /proc/PID/fd is a link whose target names the open file. A memory file's
    // target starts with "/memfd:" followed by its name.
    const std::filesystem::path descriptors = "/proc/" + std::to_string(held) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors)) {
        std::error_code error;
        // The error is swallowed: a descriptor closed between listing and reading gives an empty
        // target and is passed over.
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // Opening the /proc entry opens the same memory file anew, with read and write access of
        // its own.
        if (target.starts_with("/memfd:" + name)) return ::open(entry.path().c_str(), O_RDWR);
    }
    // -1 when no descriptor of that name is open, which the callers assert against.
    return -1;
}

// What a process left behind by a taken-over reader could still do to the image once the reader
// has ended well: keep writing into it, or make it larger than any image of the request.
struct TamperCase {
    const char* name;
    // Changes the memory file `file`, noting in `mapped` a mapping of it that it leaves.
    void (*tamper)(int file, void*& mapped);
    const char* saying;
};

std::ostream& operator<<(std::ostream& out, const TamperCase& c) { return out << c.name; }

// Grows the file to one page and maps it shared and writable. The mapping outlives the descriptor,
// so the program cannot add its write seal.
void mapWritable(int file, void*& mapped) {
    // An ASSERT failure returns early from this void function, leaving mapped as MAP_FAILED.
    ASSERT_EQ(::ftruncate(file, 4096), 0);
    mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    ASSERT_NE(mapped, MAP_FAILED);
}

class TamperedImage : public HeldReader,
                      public testing::WithParamInterface<std::tuple<TamperCase, Program>> {};

TEST_P(TamperedImage, OnlyASealedImageWithinTheLimitIsWritten) {
    const auto& [c, program] = GetParam();
    std::vector<void*> mappings;
    expectNothingWritten(
        program, {},
        [&](pid_t, pid_t held) {
            // The image memory file that the held reader has open.
            const int image = openMemoryFileOf(held, "image");
            ASSERT_GE(image, 0);
            void* mapped = MAP_FAILED;
            // Tampering happens while the reader is still stopped; only then is it released to
            // finish.
            c.tamper(image, mapped);
            // Mappings are kept until the run is over, so they still exist while the program
            // checks the image.
            if (mapped != MAP_FAILED) mappings.push_back(mapped);
            ::close(image);
            testing_support::releaseHeld(held);
        },
        1, c.saying);
    for (void* mapped : mappings) ::munmap(mapped, 4096);
}

INSTANTIATE_TEST_SUITE_P(
    InterruptedRun, TamperedImage,
    testing::Combine(testing::Values(TamperCase{"StillWritable", mapWritable,
                                                "the image made could not be sealed"},
                                     TamperCase{"PastTheLimit",
                                                [](int image, void*&) {
                                                    // 16 MiB, which this test expects to be past the
                                                    // limit for either program's request.
                                                    ASSERT_EQ(::ftruncate(image, off_t{16} << 20),
                                                              0);
                                                },
                                                "the image made is larger than the"}),
                     eachProgram),
    testing_support::rowNames<TamperedImage::ParamType>);

// kestrin-info prints the record its reader made only once sealed and one JSON object on a line.
class TamperedRecord : public testing::TestWithParam<TamperCase> {};

TEST_P(TamperedRecord, IsPrintedOnlyOnceSealedAndWhole) {
    const TemporaryDirectory directory;
    // A package in its own folder; only what is printed is compared, not the disk.
    const std::string package = BookPackageBuilder().write(directory).string();
    void* mapped = MAP_FAILED;
    const testing_support::HeldRun held = testing_support::runProgramHoldingItsChild(
        KESTRIN_INFO_PROGRAM, {package}, [&](pid_t, pid_t reader) {
            // The record memory file of kestrin-info's reader.
            const int record = openMemoryFileOf(reader, "record");
            ASSERT_GE(record, 0);
            GetParam().tamper(record, mapped);
            ::close(record);
            testing_support::releaseHeld(reader);
        });
    EXPECT_EQ(held.run.status, 1) << held.run.output;
    EXPECT_NE(held.run.output.find(GetParam().saying), std::string::npos) << held.run.output;
    // No '{' anywhere, so no part of any record was printed.
    EXPECT_EQ(held.run.output.find('{'), std::string::npos);
    if (mapped != MAP_FAILED) ::munmap(mapped, 4096);
}

INSTANTIATE_TEST_SUITE_P(
    KestrinInfoRecord, TamperedRecord,
    testing::Values(TamperCase{"StillWritable", mapWritable, "the record made could not be sealed"},
                    TamperCase{"WithMoreAfterIt",
                               [](int record, void*&) {
                                   // Writes 4096 bytes of x into the record file, so it no longer
                                   // holds just one JSON object.
                                   const std::string more(4096, 'x');
                                   ASSERT_EQ(::write(record, more.data(), more.size()),
                                             ssize_t(more.size()));
                               },
                               "the record made is not a JSON object"}),
    testing_support::rowName<TamperCase>);

// Every regular file below `root` with its contents.
std::map<std::string, std::string> contentsBelow(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    // Only regular files are kept, keyed by their path relative to root; folders themselves are
    // not listed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(root).string()] = contentsOf(entry.path());
        }
    }
    return files;
}

void exchange(const std::filesystem::path& one, const std::filesystem::path& other) {
    // RENAME_EXCHANGE swaps the two names atomically, so each path exists at every moment. Both
    // must already exist, and a second swap restores them.
    ASSERT_EQ(::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0)
        << one << " " << other;
}

// OUTPUT's folder with its files, and a file of the package that no run reads.
struct SwapPlaces {
    std::filesystem::path package;
    std::filesystem::path folder;
    std::filesystem::path existing;
    std::filesystem::path link;
    std::filesystem::path other;
    std::filesystem::path unread;
};

using Files = std::map<std::string, std::string>;

struct SwapCase {
    const char* name;
    std::filesystem::path (*output)(const SwapPlaces&);
    void (*swap)(const SwapPlaces&);  // done once in the read, and once after to undo
    Files after;                      // in OUTPUT's folder
};

std::ostream& operator<<(std::ostream& out, const SwapCase& c) { return out << c.name; }

class SwappedOutput : public OutputFile,
                      public testing::WithParamInterface<std::tuple<SwapCase, Program>> {};

// Someone able to write both OUTPUT's folder and the package's swaps OUTPUT while the package is
// read: nothing is written, neither into the package nor over anyone else's file.
TEST_P(SwappedOutput, IsNotWritten) {
    const auto& [c, program] = GetParam();
    const std::filesystem::path folder = outputs.path() / "out";
    const SwapPlaces places{package,
                            folder,
                            folder / "existing.png",
                            folder / "link.png",
                            folder / "other.png",
                            package / "notes.txt"};
    // Written into the package before the snapshot, so it is part of what must stay unchanged.
    std::ofstream(places.unread) << "notes";
    const Files packageBefore = contentsBelow(package);
    // The folder and its files are made inside outputs, after the package snapshot.
    std::filesystem::create_directory(folder);
    outputs.write("out/existing.png", "earlier");
    outputs.write("out/other.png", "other");
    // A link to a file that does not exist, so an OUTPUT named through it would be a new file.
    std::filesystem::create_symlink(outputs.path() / "elsewhere.png", places.link);
    std::vector<std::string> arguments = argumentsFor(program, {});
    arguments.insert(arguments.end(), {package.string(), c.output(places).string()});
    const testing_support::HeldRun held = testing_support::runProgramHoldingItsChild(
        program.path, arguments, [&](pid_t, pid_t reader) {
            // The swap is made while the reader is stopped, between the program's start and the
            // package being read.
            c.swap(places);
            testing_support::releaseHeld(reader);
        });
    // Status 1 rather than 2: OUTPUT was right when the run began and became wrong during it.
    EXPECT_EQ(held.run.status, 1) << held.run.output;
    EXPECT_NE(held.run.output.find("OUTPUT was moved or replaced"), std::string::npos)
        << held.run.output;
    // The second swap undoes the first, so the package and the folder can be compared with how
    // they began.
    c.swap(places);
    EXPECT_EQ(contentsBelow(package), packageBefore);
    // c.after is the folder's contents once the undo is done.
    EXPECT_EQ(contentsBelow(folder), c.after);
}

const Files untouched{{"existing.png", "earlier"}, {"other.png", "other"}};

// The first row puts a package file at OUTPUT's path. The two folder rows put the package's assets
// folder where OUTPUT's folder was, once for a new OUTPUT and once for an existing one.
INSTANTIATE_TEST_SUITE_P(
    InterruptedRun, SwappedOutput,
    testing::Combine(
        testing::Values(
            SwapCase{"FileWithThePackages", [](const SwapPlaces& p) { return p.existing; },
                     [](const SwapPlaces& p) { exchange(p.existing, p.unread); }, untouched},
            SwapCase{"FolderWithThePackagesToMakeAFile",
                     [](const SwapPlaces& p) { return p.folder / "new.png"; },
                     [](const SwapPlaces& p) { exchange(p.folder, p.package / "assets"); },
                     untouched},
            SwapCase{
                "FolderWithThePackagesToWriteAFile", [](const SwapPlaces& p) { return p.existing; },
                [](const SwapPlaces& p) { exchange(p.folder, p.package / "assets"); }, untouched},
            SwapCase{"LinkForAnotherFile", [](const SwapPlaces& p) { return p.link; },
                     [](const SwapPlaces& p) {
                         // The rename moves other.png to where the link was. On the undo call
                         // other.png no longer exists and nothing happens, which is why after
                         // shows link.png holding "other".
                         if (std::filesystem::exists(p.other))
                             std::filesystem::rename(p.other, p.link);
                     },
                     Files{{"existing.png", "earlier"}, {"link.png", "other"}}}),
        eachProgram),
    testing_support::rowNames<SwappedOutput::ParamType>);

TEST_P(OutputPlacement, DashWritesTheImageToStandardOutput) {
    // "-" as OUTPUT sends the image to standard output, which the run captures as its output.
    const ProgramRun result = run(GetParam(), {package.string(), "-"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output.substr(0, 8), pngSignature);
}

TEST_F(OutputFile, DashTakesAPreviewInAnyFormatButNoImageOfAFailure) {
    // With "-" there is no extension to go by, so --format alone picks the PDF.
    const ProgramRun pdf = run(preview, {"--format", "pdf", package.string(), "-"});
    ASSERT_EQ(pdf.status, 0);
    EXPECT_EQ(pdf.output.substr(0, 5), "%PDF-");
    const ProgramRun failed = run(preview, {broken.string(), "-"});
    EXPECT_EQ(failed.status, 1);
    // A failed run must not print even part of an image after its message.
    EXPECT_EQ(failed.output.find("%PNG"), std::string::npos) << "an image on a failure";
}

TEST_F(OutputFile, FormatOverridesTheExtension) {
    const std::filesystem::path output = outputs.path() / "card.png";
    // Once --format is given, the .png extension does not decide the format.
    const ProgramRun result = run(preview, {"--format", "svg", package.string(), output});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(contentsOf(output).find("<svg"), std::string::npos);
    const ProgramRun noExtension =
        run(preview, {"--format", "pdf", package.string(), outputs.path() / "card"});
    ASSERT_EQ(noExtension.status, 0) << noExtension.output;
    EXPECT_EQ(contentsOf(outputs.path() / "card").substr(0, 5), "%PDF-");
}

// Root may write files that are read-only, so these cases run as an ordinary user.
TEST_P(OutputPlacement, AsAnOrdinaryUserReadOnlyFilesAndDirectoriesStayAsTheyWere) {
    const std::filesystem::path readOnlyDirectory = outputs.path() / "read-only";
    std::filesystem::create_directory(readOnlyDirectory);
    const std::filesystem::path readOnlyFile = outputs.write("read-only.png", "read-only");
    const std::filesystem::path writableInReadOnly = readOnlyDirectory / "writable.png";
    std::ofstream(writableInReadOnly) << "writable";
    // As root the runs switch to uid 65534; otherwise they keep the current user, who is already
    // not root.
    const uid_t nobody = ::geteuid() == 0 ? 65534 : ::geteuid();
    // Lets the ordinary user reach both folders.
    for (const auto& path : {outputs.path(), packages.path()}) {
        ::chmod(path.c_str(), 0755);
    }
    ::chown(outputs.path().c_str(), nobody, nobody);
    ::chown(readOnlyDirectory.c_str(), nobody, nobody);
    ::chown(writableInReadOnly.c_str(), nobody, nobody);
    ::chown(readOnlyFile.c_str(), nobody, nobody);
    ::chmod(readOnlyFile.c_str(), 0444);
    ::chmod(writableInReadOnly.c_str(), 0644);
    ::chmod(readOnlyDirectory.c_str(), 0555);

    // Each run happens in a child that drops its groups, then its group id, then its user id.
    // After setuid it could no longer change its group, and 254 marks a failed switch.
    const auto asOrdinaryUser = [this, nobody](const std::string& output) {
        return testing_support::inChild([&] {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
                return 254;
            }
            return run(GetParam(), {package.string(), output}).status;
        });
    };
    // A read-only file fails the run with status 1 and keeps its bytes.
    EXPECT_EQ(asOrdinaryUser(readOnlyFile), 1);
    EXPECT_EQ(contentsOf(readOnlyFile), "read-only");
    // A new file in a read-only folder fails, and the folder keeps only its one file.
    EXPECT_EQ(asOrdinaryUser(readOnlyDirectory / "new.png"), 1);
    EXPECT_FALSE(std::filesystem::exists(readOnlyDirectory / "new.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(readOnlyDirectory), {}), 1);
    // In place needs no right on the directory.
    EXPECT_EQ(asOrdinaryUser(writableInReadOnly), 0);
    EXPECT_EQ(contentsOf(writableInReadOnly).substr(0, 8), pngSignature);
    // A new file in a writable folder belongs to the user who ran the program.
    EXPECT_EQ(asOrdinaryUser((outputs.path() / "new.png").string()), 0);
    EXPECT_EQ(statusOf(outputs.path() / "new.png").st_uid, nobody);
}

}  // namespace
