/*
 * Each wake-up either asks for new dates or picks the entry due by the clock, then arms the timer
 * for the next step.
 */
#include "WidgetHost/TimelineRunner.h"

#include <algorithm>

namespace vorbel {

TimelineRunner::TimelineRunner(Ask ask, Show show, const WallClock& clock, HostTimer& timer)
    : ask_(std::move(ask)), show_(std::move(show)), clock_(clock), timer_(timer) {}

TimelineRunner::~TimelineRunner() { timer_.stop(); }

TimelineStep TimelineRunner::step(const TimelineDates& dates, WallTime now) {
  TimelineStep step{0, now + retryAfter, true};
  for (std::size_t i = 0; i < dates.entries.size(); ++i) {
    if (dates.entries[i] <= now) step.current = i;
  }
  const auto next = std::find_if(dates.entries.begin(), dates.entries.end(), [now](WallTime date) { return date > now; });
  // A refresh date already past becomes one second from now, which keeps a stale timeline from
  // asking in a tight loop.
  if (dates.refreshAt) step.wakeAt = std::max(*dates.refreshAt, now + soonestRefresh);
  // With entries at 10:00 and 10:05 and now 10:01, a refresh at 10:10 wakes at 10:05 without
  // asking; one at 10:03, or exactly 10:05, wakes then and asks.
  if (next != dates.entries.end() && *next < step.wakeAt) step = {step.current, *next, false};
  return step;
}

void TimelineRunner::reload() {
  dates_ = ask_();
  advance();
}

void TimelineRunner::advance() {
  const WallTime now = clock_.now();
  if (!dates_ || dates_->entries.empty()) {
    // Nothing is shown here, so the last picture stays until the retry.
    pending_ = TimelineStep{0, now + retryAfter, true};
  } else {
    pending_ = step(*dates_, now);
    show_(pending_->current);
  }
  const auto wait = std::max(std::chrono::milliseconds(0), pending_->wakeAt - now);
  timer_.start(wait, [this] {
    if (pending_ && pending_->asksAgain) reload();
    else advance();
  });
}

}  // namespace vorbel
