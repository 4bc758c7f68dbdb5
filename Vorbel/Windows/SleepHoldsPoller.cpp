/*
 * Takes readings in a background task that sleeps between them and posts each result to the main
 * executor for storing.
 */
#include "Vorbel/Windows/SleepHoldsPoller.h"

namespace vorbel {

SleepHoldsPoller::SleepHoldsPoller(Read read, Store store, const Clock& clock, MainExecutor& main)
    : read_(std::move(read)), store_(std::move(store)), clock_(clock), main_(main) {}

SleepHoldsPoller::~SleepHoldsPoller() { alive_.reset(); }

void SleepHoldsPoller::setRunning(bool running) {
  if (running == task_.isRunning()) return;
  if (!running) {
    task_ = Task();  // cancels and waits for the reading under way
    store_(SleepHoldsNotReadYet{});
    return;
  }
  std::weak_ptr<int> alive = alive_;
  task_ = Task([this, alive](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const std::optional<SleepHolds> read = read_();
      if (stop.stop_requested()) return;
      SleepHoldsReading holds = read ? SleepHoldsReading(*read) : SleepHoldsUnreadable{};
      main_.post([this, alive, stop, holds = std::move(holds)] {
        // A reading may already be queued when the poller is stopped. The second look at the stop
        // token, now on the main thread, keeps it from overwriting the not-read-yet value stored
        // by the stop.
        if (alive.expired() || stop.stop_requested()) return;
        store_(holds);
      });
      clock_.sleepUntil(clock_.now() + interval, Duration::zero(), stop);
    }
  });
}

}  // namespace vorbel
