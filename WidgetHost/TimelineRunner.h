#pragma once
// Runs one placed widget's timeline: shows the entry whose date has come, wakes at the next
// entry's date or at the timeline's refresh date (whichever is first) and then asks the
// plug-in for a new timeline; a reload asks at once. Between those dates nothing runs, so an
// idle widget wakes about once a minute (the plug-in's refresh spacing).
#include "Platform/Base/WallClock.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace vorbel {

// One pending wake-up; starting it again replaces the earlier one.
class HostTimer {
 public:
  virtual ~HostTimer() = default;
  virtual void start(std::chrono::milliseconds wait, std::function<void()> fire) = 0;
  virtual void stop() = 0;
};

struct TimelineDates {
  std::vector<WallTime> entries;  // ascending
  std::optional<WallTime> refreshAt;
};

// Which entry shows at `now` (the last whose date has come; the first when none has), and when
// to wake next: at the next entry's date, or at the refresh date, then asking again.
struct TimelineStep {
  std::size_t current = 0;
  WallTime wakeAt;
  bool asksAgain = true;
  bool operator==(const TimelineStep&) const = default;
};

class TimelineRunner {
 public:
  // A refresh date already past (or a timeline the plug-in could not give) asks again after this.
  static constexpr std::chrono::seconds retryAfter{60};
  static constexpr std::chrono::seconds soonestRefresh{1};

  using Ask = std::function<std::optional<TimelineDates>()>;  // the owner keeps the answer
  using Show = std::function<void(std::size_t entry)>;

  TimelineRunner(Ask ask, Show show, const WallClock& clock, HostTimer& timer);
  ~TimelineRunner();

  static TimelineStep step(const TimelineDates& dates, WallTime now);

  // Asks for a new timeline now: at start, on the app's reload signal, after an edit.
  void reload();
  // The wake-up armed last; none before the first reload.
  const std::optional<TimelineStep>& pending() const { return pending_; }

 private:
  void advance();

  Ask ask_;
  Show show_;
  const WallClock& clock_;
  HostTimer& timer_;
  std::optional<TimelineDates> dates_;
  std::optional<TimelineStep> pending_;
};

}  // namespace vorbel
