#pragma once
// A failure that repeats for as long as its cause lasts (a write every second to a full disk)
// is logged once for each unbroken stretch of failures, and the first success after a stretch
// once too, so the log says when it began and when it ended. Safe to use from any thread.
#include <atomic>

namespace vorbel {

class FailureStretch {
 public:
  // True when this failure begins a stretch: the one to log.
  bool failed() { return !failing_.exchange(true); }
  // True when this success ends a stretch: log that it works again.
  bool succeeded() { return failing_.exchange(false); }
  bool failing() const { return failing_.load(); }

 private:
  std::atomic<bool> failing_{false};
};

}  // namespace vorbel
