#pragma once
// A monotonic clock that tests advance by hand. Sleepers block until the fake time reaches
// their deadline or they are cancelled; tests wait for a background task to be asleep with
// waitForSleepers before advancing, so nothing depends on real timing.
#include "Platform/Base/Clock.h"
#include "Platform/Base/StoppableCondition.h"

#include <mutex>
#include <vector>

namespace vorbel {

class FakeClock final : public Clock {
 public:
  struct Sleep {
    Instant deadline;
    Duration tolerance;
    bool operator==(const Sleep&) const = default;
  };

  explicit FakeClock(Instant start = Instant(std::chrono::seconds(1000))) : now_(start) {}

  Instant now() const override;
  bool sleepUntil(Instant deadline, Duration tolerance, std::stop_token stop) const override;

  void advance(Duration d);
  void set(Instant t);

  // Blocks until at least `count` threads are asleep on this clock. Returns false if that did
  // not happen within `limit` of real time, so a broken test fails instead of hanging.
  bool waitForSleepers(std::size_t count, Duration limit = std::chrono::seconds(10)) const;
  std::size_t sleeperCount() const;
  // Blocks until `count` sleeps in all have been asked of the clock, the last one's thread now
  // asleep; false as waitForSleepers. A task woken that went back to sleep is seen this way.
  bool waitForSleeps(std::size_t count, Duration limit = std::chrono::seconds(10)) const;

  // Every sleep asked of the clock, in order.
  std::vector<Sleep> sleeps() const;

 private:
  mutable std::mutex mutex_;
  mutable StoppableCondition changed_;
  Instant now_;
  mutable std::size_t sleepers_ = 0;
  mutable std::vector<Sleep> sleeps_;
};

}  // namespace vorbel
