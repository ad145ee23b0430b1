// The digest of bytes that arrive in order, taken on another thread as they do, so that hashing a
// large file overlaps reading it and whatever work follows the reading.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <mutex>
#include <span>
#include <string>

namespace model {

class ConcurrentDigest {
  public:
    // Starts the thread, which does `first` before it hashes (the bytes wait where they are); where
    // the system gives no thread, both are done when value() asks.
    explicit ConcurrentDigest(std::function<void()> first = [] {});
    // Ends the thread without waiting for bytes that will not arrive now.
    ~ConcurrentDigest();
    ConcurrentDigest(const ConcurrentDigest&) = delete;
    ConcurrentDigest& operator=(const ConcurrentDigest&) = delete;

    // All the bytes so far: those given before, and more after them. They must stay where they
    // are, unchanged, until this digest is destroyed.
    void arrived(std::span<const std::byte> bytes);
    // The digest (as model::digest gives it) of the last bytes given, which are all there are;
    // throws what hashing threw. Asked for once.
    std::string value();

  private:
    std::string hashArrivingBytes();

    std::function<void()> first_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::span<const std::byte> bytes_;  // all that have arrived
    bool complete_ = false;             // nothing more will arrive
    bool abandoned_ = false;            // and no digest is wanted
    // Last, so that its thread ends before the state above goes.
    std::future<std::string> digest_;
};

}  // namespace model
