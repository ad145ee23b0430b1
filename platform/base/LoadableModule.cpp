#include "platform/base/LoadableModule.h"

#include <dlfcn.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/base/FileSystem.h"

namespace platform {
namespace {

// The loader names the module first ("PATH: cannot open shared object file: ..."); the error
// names it once.
std::string withoutModulePath(const std::string& module, std::string_view reason) {
    const std::string prefix = module + ": ";
    if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());
    return std::string(reason);
}

}  // namespace

ModuleError::ModuleError(std::string module, std::string reason)
    : std::runtime_error(module + ": " + reason),
      module_(std::move(module)),
      reason_(std::move(reason)) {}

FileUrl moduleDirectory() {
    const FileUrl executable = FileUrl::fromPath("/proc/self/exe").resolvingSymlinksInPath();
    const FileUrl beside = executable.appendingPathComponent("../../modules").standardized();
    if (isDirectory(beside)) return beside;
    return executable.appendingPathComponent("../" KESTRIN_INSTALLED_MODULES).standardized();
}

const void* loadModuleTable(std::string_view fileName, const char* symbol) {
    const std::string path = moduleDirectory().appendingPathComponent(fileName).path();
    // Kept for the life of the process: what it made (images, fonts) may outlive any caller.
    // RTLD_LOCAL keeps the libraries it brings out of every other lookup. Functions are bound on
    // first call: of the thousands that the libraries it brings import, a request calls a few
    // hundred, so binding them all at once would be work for thousands that it never calls.
    // Libraries built to bind everything at once (and so to protect their tables) still do.
    void* const handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    const void* const table = handle != nullptr ? ::dlsym(handle, symbol) : nullptr;
    if (table == nullptr) {
        const char* const reason = ::dlerror();
        throw ModuleError(path, reason != nullptr ? withoutModulePath(path, reason)
                                                  : std::string("no ") + symbol);
    }
    return table;
}

}  // namespace platform
