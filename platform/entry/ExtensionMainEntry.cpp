// The entry point of every extension program, which has no main routine of its own.
#include "platform/ExtensionMain.h"

int main(int argc, char** argv) {
    return platform::extensionMain(argc, argv, platform::programClasses);
}
