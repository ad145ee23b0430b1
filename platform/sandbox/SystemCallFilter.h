// A seccomp filter that refuses a sandboxed process whatever would let a hijacked decoder reach
// beyond its own files and memory: sockets of every kind, starting programs or processes, io_uring,
// tracing and other processes' memory, limits and priorities, changes to files' metadata, System V
// IPC, watching files, new namespaces and mounts, kernel interfaces that exploits favour, what only
// root could do, and typing into its terminal (rules/SystemCallRules.cpp lists each call and why).
// Everything else stays allowed: reading files, mapping and loading libraries, threads, writing
// through the descriptors it holds. A denied call fails with EPERM, an ordinary failure for a
// library that tries it.
#pragma once

namespace platform {

enum class Restriction { enforced, unavailable };

// Whether this build leaves ptrace allowed: AddressSanitizer's leak check at exit stops the
// process's threads by tracing them from a helper that shares the process's memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool filterAllowsTracing = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool filterAllowsTracing = true;
#else
inline constexpr bool filterAllowsTracing = false;
#endif
#else
inline constexpr bool filterAllowsTracing = false;
#endif

// Installs the filter on every thread of the calling process, for the rest of its life and every
// thread and process it starts; sets no_new_privs, which the kernel requires first. Returns
// `unavailable`, changing nothing, when the kernel has no seccomp; throws std::system_error when
// it has but the filter cannot be installed.
Restriction filterSystemCalls();

}  // namespace platform
