// What both hosts do alike: what they say (one line per failure on stderr, in the form scripts can
// match), and how a request is served.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string>

#include "platform/base/CocoaError.h"
#include "platform/base/DisplayText.h"
#include "platform/base/FileDescriptor.h"
#include "platform/base/FileSystem.h"
#include "platform/hosting/CheckedImage.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/hosting/OutputFile.h"
#include "platform/hosting/TimeLimitedChild.h"
#include "platform/sandbox/Sandbox.h"

namespace platform {
namespace {

// Where the child finds what it writes: the first descriptor after the standard ones.
constexpr int imageDescriptor = 3;

// Every host ends its help text with the exit statuses, which they share.
constexpr std::string_view extensionExitStatusHelp =
    "\n"
    "Exit status: 0 success; 1 nothing written: the package could not be read, or the output\n"
    "not written; 2 wrong usage.\n";

int answerRestricted(const ExtensionInvocation& invocation, const Operands& operands, int image,
                     const RequestAnswer& answer) {
    // Of what the parent holds, the child keeps the standard descriptors and its image: not
    // OUTPUT, not OUTPUT's directory.
    if (image != imageDescriptor && ::dup2(image, imageDescriptor) < 0) return exitFailure;
    ::closefrom(imageDescriptor + 1);
    // What a library might print must not mix into an image written to standard output.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    try {
        enterSandbox(SandboxAccess::forRequest(operands.document, invocation.resources));
    } catch (const std::system_error& error) {
        return failWith(invocation.programName, operands.input, error);
    }
    try {
        return answer(imageDescriptor);
    } catch (const ModuleError& error) {
        return failWith(invocation.programName, error);
    }
}

// The document as the extension resolves it before it reads the root file, certainly without
// that file: only then would the read fail with "no such file" whatever else is there.
bool lacksPackageRootFile(const BundleDescription& description, const FileUrl& document) {
    if (!description.packageRootFile) return false;
    const FileUrl root = document.resolvingSymlinksInPath().standardized();
    return certainlyAbsent(root.appendingPathComponent(*description.packageRootFile));
}

}  // namespace

int failWith(std::string_view programName, std::string_view subject, std::string_view problem) {
    std::cerr << programName << ": " << displayText(subject) << ": " << displayText(problem)
              << "\n";
    return exitFailure;
}

int failWith(std::string_view programName, std::string_view subject,
             const std::system_error& error) {
    return failWith(programName, subject, describe(error));
}

int failWith(std::string_view programName, const ModuleError& error) {
    return failWith(programName, error.module(),
                    PlatformError(make_error_code(CocoaError::fileReadUnknown), error.reason()));
}

int showInformation(Information information, std::string_view programName, std::string_view version,
                    std::string_view usage, std::string_view helpText,
                    std::string_view exitStatusHelp) {
    if (information == Information::help) {
        std::cout << "Usage: " << programName << " " << usage << "\n" << helpText << exitStatusHelp;
    } else {
        std::cout << programName << " " << version << "\n";
    }
    return exitSuccess;
}

int showInformation(Information information, const ExtensionInvocation& invocation,
                    std::string_view usage, std::string_view helpText) {
    return showInformation(information, invocation.programName, invocation.description.version,
                           usage, helpText, extensionExitStatusHelp);
}

int serveRequest(const ExtensionInvocation& invocation, const Operands& operands,
                 std::string_view usage, const ImageLimit& limit, const RequestAnswer& answer) {
    const std::string_view program = invocation.programName;
    std::optional<OutputFile> output;
    try {
        output.emplace(operands.output, operands.document);
    } catch (const UsageError& error) {
        return reportUsageError(program, error.what(), usage);
    } catch (const std::system_error& error) {
        return failWith(program, operands.output, error);
    }

    // File managers ask about every folder: one that lacks the package's root file is refused
    // here, with the error the extension's read would give, before any process is started for it.
    if (lacksPackageRootFile(invocation.description, operands.document)) {
        return failWith(program, operands.input,
                        std::system_error(make_error_code(CocoaError::fileReadNoSuchFile)));
    }

    try {
        output->makeNewFile();
    } catch (const std::system_error& error) {
        return failWith(program, operands.output, error);
    }

    std::optional<FileDescriptor> image;
    ChildEnd end;
    try {
        image.emplace(::memfd_create("image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (image->get() < 0) throwSystemError(errno);
        end = runInChild(operands.timeLimit, [&] {
            return answerRestricted(invocation, operands, image->get(), answer);
        });
    } catch (const std::system_error& error) {
        return failWith(program, operands.input, error);
    }
    std::cerr << end.errorLines;
    if (end.way != ChildEnd::Way::exited) {
        return failWith(program, operands.input, unfinishedError(end, operands.timeLimit));
    }
    if (end.value != exitSuccess) return end.value;  // the child said why

    std::optional<CheckedImage> made;
    try {
        made.emplace(image->get(), limit);
    } catch (const std::system_error& error) {
        return failWith(program, operands.input, error);
    }
    return writeOutput(program, operands, [&] {
        output->commit(made->bytes());
        return exitSuccess;
    });
}

int writeOutput(std::string_view programName, const Operands& operands,
                const std::function<int()>& write) {
    try {
        return write();
    } catch (const std::system_error& error) {
        return failWith(programName, operands.output, error);
    }
}

int reportUsageError(std::string_view programName, std::string_view message,
                     std::string_view usage) {
    std::cerr << programName << ": " << displayText(message) << "\nUsage: " << programName << " "
              << usage << "\nTry '" << programName << " --help'.\n";
    return exitUsage;
}

}  // namespace platform
