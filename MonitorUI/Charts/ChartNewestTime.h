#pragma once
// The time of a chart's newest point, for its hover readout. Over a long range the newest point
// is the running second: its time moves with every sample while its value, and so the drawing,
// often stays (a GPU at rest). Over the shortest range every point is a second counted back from
// the newest, so every time moves while a flat line stays. A chart that keeps its views through
// such a second reads the times here, and a hover that shows them is made again when they move.
// A chart that slides with its machine's newest sample reads the instant it was heard here too:
// only the sliding part is made again when that moves. Main thread only.
#include "Platform/Base/Clock.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/WallTime.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class ChartNewestTime : public Observable {
 public:
  std::optional<WallTime> time() const { return newest_.get().time; }
  // Whether the chart's samples lie a second apart up to the newest: each one's time is then
  // counted back from the newest.
  bool secondsApart() const { return newest_.get().secondsApart; }
  // Notifies only when the time, or whether the samples lie a second apart, changes.
  void setTime(std::optional<WallTime> time, bool secondsApart = false) { newest_.set({time, secondsApart}); }

  // When the chart's machine heard its newest sample, while the chart slides with it.
  std::optional<Instant> heardAt() const { return heardAt_.get(); }
  // Notifies only when the instant moves.
  void setHeardAt(std::optional<Instant> at) { heardAt_.set(at); }

 private:
  struct Newest {
    std::optional<WallTime> time;
    bool secondsApart = false;
    bool operator==(const Newest&) const = default;
  };
  Observed<Newest> newest_{registrar()};
  Observed<std::optional<Instant>> heardAt_{registrar()};
};

// The time of a chart's sample `back` samples before the newest, whose own is `own`: with a
// holder for the chart, the newest one's is the holder's, and where the samples lie a second
// apart every one's is counted back from it (none: the samples' own times count).
inline WallTime sampleTime(WallTime own, std::size_t back, const std::shared_ptr<const ChartNewestTime>& holder) {
  if (!holder) return own;
  const std::optional<WallTime> newest = holder->time();
  if (!newest) return own;
  if (back == 0) return *newest;
  return holder->secondsApart() ? *newest - std::chrono::seconds(back) : own;
}

// The newest times of a tile's charts, one holder per chart, kept in the tile's state: each
// second gives every chart the holder it had, set to its newest time.
class ChartNewestTimes {
 public:
  // Chart `chart`'s holder, now holding `time` (and whether its samples lie a second apart) and
  // the instant `heardAt` its newest sample was heard, for a chart that slides with it.
  std::shared_ptr<const ChartNewestTime> at(std::size_t chart, std::optional<WallTime> time, bool secondsApart = false,
                                            std::optional<Instant> heardAt = std::nullopt) {
    if (holders_.size() <= chart) holders_.resize(chart + 1);
    if (!holders_[chart]) holders_[chart] = std::make_shared<ChartNewestTime>();
    holders_[chart]->setTime(time, secondsApart);
    holders_[chart]->setHeardAt(heardAt);
    return holders_[chart];
  }

 private:
  std::vector<std::shared_ptr<ChartNewestTime>> holders_;
};

}  // namespace vorbel
