// What the running kernel offers. Kernels differ between a developer's machine, CI's and a user's
// (a feature left out of the build, or turned off at boot), so a test that relies on one asks
// first and skips with the reason where it is absent. Each is asked once, in a child that no
// filter restricts.
#pragma once

namespace testing_support {

// The 32-bit system-call entry (int 0x80) of an x86-64 kernel.
bool has32BitEntry();
// Landlock's ABI version, 0 without Landlock.
int landlockAbi();
bool hasOpenat2();
// Whether this process may make a mount namespace: as root, or in a user namespace of its own.
bool hasMountNamespaces();

}  // namespace testing_support
