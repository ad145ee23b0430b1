// The entry point of every extension program, which has no main routine of its own.
#include "platform/hosting/ExtensionMain.h"

int main(int argc, char** argv) {
    return platform::extensionMain(argc, argv, platform::programClasses);
}
