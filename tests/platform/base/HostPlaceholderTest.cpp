// A package that a sandboxing host hands over under its placeholder name is named after what the
// host bound there, or not at all: never after the placeholder. Each case builds the host's mounts
// in a mount namespace of its own, in a child.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>

#include "model/BookPreview.h"
#include "platform/base/HostPlaceholder.h"
#include "support/BookPackageBuilder.h"
#include "support/ChildProcess.h"
#include "support/KernelFeatures.h"
#include "support/TemporaryDirectory.h"
#include "support/TestRows.h"

namespace {

using testing_support::BookPackageBuilder;
using testing_support::TemporaryDirectory;

const std::filesystem::path placeholder{platform::gnomeThumbnailerPlaceholder};

enum class Placement {
    boundThere,       // the package folder bound at the placeholder, as GNOME's sandbox does
    copiedThere,      // a folder at the placeholder, but no mount
    fileSystemThere,  // a whole file system at the placeholder, holding the package's files
};

// The title read from the placeholder in a child with the package at `packagePath` placed there
// as asked; "(failed)" when the child could not arrange it or read the package.
std::string titleAtPlaceholder(const std::filesystem::path& packagePath, Placement placement) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "(failed)";
    const auto ending = testing_support::inChild([&] {
        ::close(pipeEnds[0]);
        if (!testing_support::enterMountNamespace()) return 1;
        // Opened in the new namespace, where it can be the source of a mount, and before the
        // child's own /tmp, in which the placeholder is made, hides it.
        const int package = ::open(packagePath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const std::string packageByDescriptor = "/proc/self/fd/" + std::to_string(package);
        if (package < 0 || ::mount("tmpfs", "/tmp", "tmpfs", 0, "size=4m") != 0 ||
            !std::filesystem::create_directory(placeholder)) {
            return 1;
        }
        bool placed = false;
        switch (placement) {
            case Placement::boundThere:
                placed = ::mount(packageByDescriptor.c_str(), placeholder.c_str(), nullptr, MS_BIND,
                                 nullptr) == 0;
                break;
            case Placement::fileSystemThere:
                placed = ::mount("tmpfs", placeholder.c_str(), "tmpfs", 0, "size=1m") == 0;
                [[fallthrough]];
            case Placement::copiedThere:
                std::filesystem::copy(packageByDescriptor, placeholder,
                                      std::filesystem::copy_options::recursive);
                placed = placed || placement == Placement::copiedThere;
                break;
        }
        if (!placed) return 1;
        const std::string title =
            model::BookPreview::read(platform::FileUrl::fromPath(placeholder.string())).title();
        return ::write(pipeEnds[1], title.data(), title.size()) ==
                       static_cast<ssize_t>(title.size())
                   ? 0
                   : 1;
    });
    ::close(pipeEnds[1]);
    std::string title;
    char chunk[256];
    for (ssize_t count; (count = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        title.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    return ending == 0 ? title : "(failed)";
}

struct PlacementCase {
    const char* name;
    Placement placement;
    std::string title;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << c.name; }

class UntitledPackage : public testing::TestWithParam<PlacementCase> {};

TEST_P(UntitledPackage, NamedAfterTheHostsBindOrNotAtAll) {
    if (!testing_support::hasMountNamespaces()) {
        GTEST_SKIP() << "this kernel gives this user no mount namespace";
    }
    TemporaryDirectory packages;
    BookPackageBuilder builder;
    builder.name = "Sea \\Notes\t2.kbook";  // the mount table escapes both
    builder.book = R"({"metadata": {"title": ""}, "chapters": []})";
    const std::filesystem::path package = builder.write(packages);

    EXPECT_EQ(titleAtPlaceholder(package, GetParam().placement), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    HostPlaceholder, UntitledPackage,
    testing::Values(PlacementCase{"BoundThere", Placement::boundThere, "Sea \\Notes\t2"},
                    PlacementCase{"CopiedThere", Placement::copiedThere, ""},
                    PlacementCase{"FileSystemThere", Placement::fileSystemThere, ""}),
    testing_support::rowName<PlacementCase>);

TEST(HostPlaceholder, OtherLocationsNameThemselves) {
    const platform::FileUrl url =
        platform::FileUrl::fromPath("/tmp/gnome-desktop-file-to-thumbnail2");
    EXPECT_EQ(platform::namingUrl(url), url);
}

}  // namespace
