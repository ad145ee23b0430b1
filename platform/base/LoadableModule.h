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

#include <string_view>

#include "platform/base/FileUrl.h"

namespace platform {

// Where the running program's modules are.
FileUrl moduleDirectory();

// The table that the module `fileName` exports as `symbol`, loaded once for the process. A module
// that cannot be loaded is a broken installation: it throws std::runtime_error saying why.
const void* loadModuleTable(std::string_view fileName, const char* symbol);

// The table of the module that Table describes (its fileName and symbol), loaded on first use.
template <class Table>
const Table& moduleTable() {
    static const Table& table =
        *static_cast<const Table*>(loadModuleTable(Table::fileName, Table::symbol));
    return table;
}

}  // namespace platform
