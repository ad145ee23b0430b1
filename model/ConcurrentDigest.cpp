/*
 * The constructor starts hashArrivingBytes through std::async. That function runs first_, then
 * hashes each newer stretch of bytes_ under mutex_ as arrived() widens it, until value() or the
 * destructor sets complete_. value() then waits on the future, while the destructor also sets
 * abandoned_ so that the thread returns without a digest.
 */
#include "model/ConcurrentDigest.h"

#include <utility>

#include "model/Digest.h"
#include "platform/digest/Sha256.h"

namespace model {

ConcurrentDigest::ConcurrentDigest(std::function<void()> first)
    : first_(std::move(first)),
      digest_(std::async(std::launch::async | std::launch::deferred,
                         [this] { return hashArrivingBytes(); })) {}

ConcurrentDigest::~ConcurrentDigest() {
    {
        const std::lock_guard lock(mutex_);
        complete_ = abandoned_ = true;
    }
    changed_.notify_one();
}

void ConcurrentDigest::arrived(std::span<const std::byte> bytes) {
    {
        const std::lock_guard lock(mutex_);
        bytes_ = bytes;
    }
    changed_.notify_one();
}

std::string ConcurrentDigest::value() {
    {
        const std::lock_guard lock(mutex_);
        complete_ = true;
    }
    changed_.notify_one();
    return digest_.get();
}

std::string ConcurrentDigest::hashArrivingBytes() {
    first_();
    platform::Sha256 running;
    std::size_t hashed = 0;
    for (;;) {
        std::span<const std::byte> bytes;
        bool complete = false;
        {
            std::unique_lock lock(mutex_);
            // Wakes when bytes beyond those hashed have arrived or nothing more will; with 4096
            // hashed and a span of 6144, bytes 4096 to 6143 are hashed next.
            changed_.wait(lock, [&] { return bytes_.size() > hashed || complete_; });
            if (abandoned_) return {};
            bytes = bytes_;
            complete = complete_;
        }
        // Only bytes that have arrived are read here, while the reader writes after them.
        running.update(bytes.subspan(hashed));
        hashed = bytes.size();
        if (complete) return digest(running);
    }
}

}  // namespace model
