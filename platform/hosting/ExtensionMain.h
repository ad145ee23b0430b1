// The extension main routine (NSExtensionMain): the whole life of an extension program. It takes
// the bundle description compiled into the program, creates the principal class named there,
// hands it the request that the command line makes for the extension point named there, and
// writes what it answers. Returns the exit status: 0 done, 1 failed with nothing written (the
// document could not be read, the output not written, or the bundle is broken), 2 wrong usage.
#pragma once

#include <span>

#include "platform/hosting/PrincipalClass.h"

namespace platform {

int extensionMain(int argc, char** argv, std::span<const PrincipalClass> classes);

}  // namespace platform
