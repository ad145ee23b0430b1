/*
 * Holds input in a buffer while it fits smallInputLimit and hashes it with GLib in one call at
 * finish. Once the input would pass the limit, the held bytes and everything after go to
 * libcrypto. Call update any number of times, then finish once.
 */
#include "platform/digest/Sha256.h"

#include <glib.h>

#include <utility>

#include "platform/base/UniqueCPtr.h"

namespace platform {
namespace {

std::array<std::uint8_t, 32> glibSha256(std::span<const std::byte> bytes) {
    const UniqueCPtr<GChecksum, g_checksum_free> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
    std::array<std::uint8_t, 32> digest{};
    gsize length = digest.size();
    g_checksum_get_digest(checksum.get(), digest.data(), &length);
    return digest;
}

}  // namespace

void Sha256::update(std::span<const std::byte> bytes) {
    // Example: 60 KiB held and 8 KiB given: 8192 > 65536 − 61440 = 4096, so libcrypto takes over.
    // Exactly the limit stays with GLib.
    if (!large_ && bytes.size() > smallInputLimit - held_.size()) {
        large_.emplace();
        // The held bytes go first so that the digest sees the input in order; held_ is left empty.
        large_->update(std::exchange(held_, {}));
    }
    if (large_)
        large_->update(bytes);
    else
        held_.insert(held_.end(), bytes.begin(), bytes.end());
}

std::array<std::uint8_t, 32> Sha256::finish() {
    // With no input at all, GLib hashes the empty buffer.
    return large_ ? large_->finish() : glibSha256(held_);
}

}  // namespace platform
