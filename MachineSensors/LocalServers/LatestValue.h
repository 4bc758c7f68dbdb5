#pragma once
// A value read and replaced whole under its own lock.
#include <mutex>
#include <utility>

namespace vorbel {

template <class T>
class LatestValue {
 public:
  explicit LatestValue(T value = T()) : value_(std::move(value)) {}
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Reads one member under the lock, without copying the rest.
  template <class F>
  auto read(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

}  // namespace vorbel
