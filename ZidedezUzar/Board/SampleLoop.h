#pragma once
// Turns a source's sampling function into a stream of updates on a fixed grid of deadlines.
//
// The first sample is taken at once; the first deadline is one interval after it finished.
// Later deadlines lie on the grid (previous deadline + interval), so time spent sampling does
// not push samples back. A loop that fell behind by up to one interval catches up by
// sampling at once; one that is further behind restarts the grid at the current instant.
// Each tick is stamped with the wall-clock time read before sampling. Only cancellation ends
// the loop: a sample that has nothing to report returns no update and the cadence goes on.
#include <concepts>
#include <functional>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Platform/Base/Channel.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/Board/SampleStream.h"

namespace vorbel::SampleLoop {

using namespace std::chrono_literals;

// The leeway the loop gives the clock on every sleep.
inline constexpr Duration tolerance = 100ms;

// The deadline after a tick that finished at `now`.
constexpr Instant nextDeadline(std::optional<Instant> previous, Instant now, Duration interval) {
  if (!previous) return now + interval;
  const Instant candidate = *previous + interval;
  return now - candidate > interval ? now : candidate;
}

// `makeState()` builds the sampling state once, on the loop's thread.
// `sample(State&, WallTime tick, std::stop_token)` returns std::optional<Update>; the token is
// the loop's, so waiting inside a sample can end early when the stream is cancelled.
// `clock` and `wallClock` must outlive the stream (dropping the stream waits for the loop).
template <class MakeState, class Sample>
auto stream(Duration interval, const Clock& clock, MakeState makeState, Sample sample,
            const WallClock& wallClock = SystemWallClock::shared()) {
  using State = std::invoke_result_t<MakeState&>;
  using Result = std::invoke_result_t<Sample&, State&, WallTime, std::stop_token>;
  using Update = typename Result::value_type;
  static_assert(std::same_as<Result, std::optional<Update>>,
                "sample must return std::optional<Update>");

  auto [sender, receiver] = LatestChannel<Update>::make();
  // Ending the stream from the consumer's side, or dropping it, stops the loop.
  std::stop_source loopStop;
  sender.onTermination([loopStop]() mutable { loopStop.request_stop(); });

  Task task([interval, &clock, &wallClock, loopStop, makeState = std::move(makeState),
             sample = std::move(sample),
             sender = std::move(sender)](std::stop_token taskStop) mutable {
    std::stop_callback forward(taskStop, [&loopStop] { loopStop.request_stop(); });
    const std::stop_token stop = loopStop.get_token();
    State state = makeState();
    std::optional<Instant> deadline;
    while (!stop.stop_requested()) {
      const WallTime tick = wallClock.now();
      if (std::optional<Update> update = sample(state, tick, stop)) sender.send(std::move(*update));
      deadline = nextDeadline(deadline, clock.now(), interval);
      if (!clock.sleepUntil(*deadline, tolerance, stop)) break;
    }
    sender.finish();
  });
  return SampleStream<Update>(std::move(receiver), std::move(task));
}

}  // namespace vorbel::SampleLoop
