#include "platform/sandbox/Sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/base/FileDescriptor.h"
#include "platform/base/LoadableModule.h"
#include "platform/sandbox/Capabilities.h"
#include "platform/sandbox/SandboxError.h"

namespace platform {
namespace {

// Rights of later Landlock versions than the installed kernel headers may describe.
constexpr std::uint64_t fsTruncate = 1ULL << 14;              // ABI 3
constexpr std::uint64_t fsIoctlDevice = 1ULL << 15;           // ABI 5
constexpr std::uint64_t netBindTcp = 1ULL << 0;               // ABI 4
constexpr std::uint64_t netConnectTcp = 1ULL << 1;            // ABI 4
constexpr std::uint64_t scopeAbstractUnixSocket = 1ULL << 0;  // ABI 6
constexpr std::uint64_t scopeSignal = 1ULL << 1;              // ABI 6

// The rights that concern a file's contents; all others concern a directory's entries.
constexpr std::uint64_t fileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                     LANDLOCK_ACCESS_FS_READ_FILE | fsTruncate | fsIoctlDevice;
constexpr std::uint64_t readRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// struct landlock_ruleset_attr as ABI 6 defines it; a kernel takes the prefix that it knows.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

struct Ruleset {
    RulesetAttributes attributes;
    std::size_t size = 0;
};

// Everything the kernel's version can deny, denied unless a rule allows it.
Ruleset rulesetFor(long abi) {
    Ruleset ruleset;
    RulesetAttributes& handled = ruleset.attributes;
    handled.handledAccessFs = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;  // the rights of ABI 1
    if (abi >= 2) handled.handledAccessFs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) handled.handledAccessFs |= fsTruncate;
    if (abi >= 5) handled.handledAccessFs |= fsIoctlDevice;
    ruleset.size = offsetof(RulesetAttributes, handledAccessNet);
    if (abi >= 4) {
        // TCP handled with no rule: no port may be bound or connected to.
        handled.handledAccessNet = netBindTcp | netConnectTcp;
        ruleset.size = offsetof(RulesetAttributes, scoped);
    }
    if (abi >= 6) {
        handled.scoped = scopeAbstractUnixSocket | scopeSignal;
        ruleset.size = sizeof(RulesetAttributes);
    }
    return ruleset;
}

void allow(const FileDescriptor& ruleset, std::uint64_t handled, const FileUrl& location,
           std::uint64_t rights) {
    const FileDescriptor item(::open(location.path().c_str(), O_PATH | O_CLOEXEC));
    // Nothing there, or out of reach already: there is nothing to allow.
    if (item.get() < 0) return;
    struct stat status {};
    if (::fstat(item.get(), &status) != 0) throwSandboxError("fstat", errno);
    if (!S_ISDIR(status.st_mode)) rights &= fileRights;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights & handled;
    rule.parent_fd = item.get();
    if (rule.allowed_access == 0) return;
    if (::syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) !=
        0) {
        throwSandboxError("landlock_add_rule", errno);
    }
}

// What drawing reads besides the document and the bundle, each on first use.
constexpr const char* systemData[] = {
    // Libraries, image loader modules and their cache, locale data.
    "/usr/lib",
    "/lib",
    "/etc/ld.so.cache",
    // Fonts and their configuration; conf.d links into /usr/share/fontconfig. The programs' own
    // configuration, among their resources, names no other places.
    "/usr/share/fonts",
    "/usr/local/share/fonts",
    "/etc/fonts",
    "/usr/share/fontconfig",
    "/var/cache/fontconfig",
    // The Thai word list, by which text in Thai, written without spaces, is broken into lines.
    "/usr/share/libthai",
    // The MIME database, by which the image loaders recognise a format.
    "/usr/share/mime",
    // The local time zone, in which a PDF is dated.
    "/etc/localtime",
    // The process's own maps and threads, which the C library and sanitizers read.
    "/proc/self",
};

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

// Where fontconfig looks in the user's home, as it defaults them.
std::vector<FileUrl> userFontLocations() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    const std::string dataHome =
        environmentOr("XDG_DATA_HOME", std::string(home) + "/.local/share");
    const std::string cacheHome = environmentOr("XDG_CACHE_HOME", std::string(home) + "/.cache");
    return {FileUrl::fromPath(dataHome + "/fonts"),
            FileUrl::fromPath(std::string(home) + "/.fonts"),
            FileUrl::fromPath(cacheHome + "/fontconfig")};
}

Restriction restrictFileAccess(const SandboxAccess& access) {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    // Not built into the kernel, switched off at boot, or hidden by a system call filter.
    if (abi < 1) return Restriction::unavailable;

    const Ruleset ruleset = rulesetFor(abi);
    const FileDescriptor rulesetFd(static_cast<int>(
        ::syscall(SYS_landlock_create_ruleset, &ruleset.attributes, ruleset.size, 0)));
    if (rulesetFd.get() < 0) throwSandboxError("landlock_create_ruleset", errno);
    const std::uint64_t handled = ruleset.attributes.handledAccessFs;
    for (const FileUrl& location : access.readable) allow(rulesetFd, handled, location, readRights);

    if (::syscall(SYS_landlock_restrict_self, rulesetFd.get(), 0) != 0) {
        throwSandboxError("landlock_restrict_self", errno);
    }
    return Restriction::enforced;
}

}  // namespace

SandboxAccess SandboxAccess::forRequest(const FileUrl& document, const FileUrl& resources) {
    // The modules are loaded once a request needs them, inside the sandbox.
    SandboxAccess access{{document, resources, moduleDirectory()}};
    for (const char* path : systemData) access.readable.push_back(FileUrl::fromPath(path));
    for (FileUrl& location : userFontLocations()) access.readable.push_back(std::move(location));
    return access;
}

Confinement enterSandbox(const SandboxAccess& access) {
    // Required of an unprivileged process before it restricts itself; it also keeps any program
    // started later from gaining rights through set-user-ID bits.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        throwSandboxError("prctl(PR_SET_NO_NEW_PRIVS)", errno);
    dropCapabilities();
    const Restriction fileAccess = restrictFileAccess(access);
    return {fileAccess, filterSystemCalls()};
}

}  // namespace platform
