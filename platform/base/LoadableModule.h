// The parts of the platform layer that bring large libraries with them (images and drawing through
// gdk-pixbuf, Cairo and Pango; Unicode through ICU; digests through libcrypto) are modules that a
// program loads when it first needs one. A request pays only for the libraries it uses: refusing a
// folder that is no package loads none of them.
//
// A module is a shared object of the programs' own, found beside the executable in the build
// tree ("../modules") and under the library directory when installed, never from a setting. It
// exports one table of functions; the program's side of each part calls through it. Modules bind
// to the program's own copy of what they share with it (errors, the current graphics context), so
// a program exports its symbols.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/FileUrl.h"

namespace platform {

// A module that cannot be loaded, or that lacks its table: a broken installation. It is no
// std::system_error on purpose, so that no reader takes it for a file of the package that could
// not be read (and draws a cover without the image, say); the programs report it and exit.
class ModuleError : public std::runtime_error {
  public:
    ModuleError(std::string module, std::string reason);

    const std::string& module() const noexcept { return module_; }
    const std::string& reason() const noexcept { return reason_; }

  private:
    std::string module_;  // the module's path
    std::string reason_;  // the loader's
};

// Where the running program's modules are.
FileUrl moduleDirectory();

// The table that the module `fileName` exports as `symbol`, loaded once for the process; throws
// ModuleError when it cannot be loaded or lacks the table.
const void* loadModuleTable(std::string_view fileName, const char* symbol);

// The table of the module that Table describes (its fileName and symbol), loaded on first use.
template <class Table>
const Table& moduleTable() {
    static const Table& table =
        *static_cast<const Table*>(loadModuleTable(Table::fileName, Table::symbol));
    return table;
}

}  // namespace platform
