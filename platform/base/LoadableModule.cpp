#include "platform/base/LoadableModule.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "platform/base/FileSystem.h"

namespace platform {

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
    // hundred, and binding them all took some 0.4 ms of a thumbnail's 14. Libraries built to bind
    // everything at once (and so to protect their tables) still do.
    void* const handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    const void* const table = handle != nullptr ? ::dlsym(handle, symbol) : nullptr;
    if (table == nullptr)
        throw std::runtime_error(std::string("cannot load a module: ") + ::dlerror());
    return table;
}

}  // namespace platform
