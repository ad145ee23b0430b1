// The classes that a program offers by name, so that the extension main routine can create the
// principal class that the bundle description names (NSClassFromString, then init).
#pragma once

#include <concepts>
#include <memory>
#include <span>
#include <string_view>

#include "platform/base/Object.h"

namespace platform {

struct PrincipalClass {
    std::string_view name;  // "Module.Class", as the bundle description writes it
    std::unique_ptr<Object> (*create)();
};

template <std::derived_from<Object> T>
constexpr PrincipalClass principalClass(std::string_view name) {
    return {name, []() -> std::unique_ptr<Object> { return std::make_unique<T>(); }};
}

// The classes of the running program: each program defines this once, in a source file of its
// own, and links the platform's entry point (target extension-main) instead of a main routine.
extern const std::span<const PrincipalClass> programClasses;

}  // namespace platform
