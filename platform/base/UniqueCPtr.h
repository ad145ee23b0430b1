// Owns a pointer that a C library hands out and gives it back through that library's function:
// UniqueCPtr<cairo_t, cairo_destroy>. One owner for every C handle, so that none is released by
// hand and none twice.
#pragma once

#include <memory>

namespace platform {

template <auto release>
struct CRelease {
    template <typename T>
    void operator()(T* pointer) const noexcept {
        release(pointer);
    }
};

template <typename T, auto release>
using UniqueCPtr = std::unique_ptr<T, CRelease<release>>;

}  // namespace platform
