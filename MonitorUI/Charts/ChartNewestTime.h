#pragma once
// The time of a chart's newest point, for its hover readout. Over a long range the newest point
// is the running second: its time moves with every sample while its value, and so the drawing,
// often stays (a GPU at rest). A chart that keeps its views through such a second reads the time
// here, and a hover that shows it is made again when it moves. Main thread only.
#include "Platform/Base/Observable.h"
#include "Platform/Base/WallTime.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class ChartNewestTime : public Observable {
 public:
  std::optional<WallTime> time() const { return time_.get(); }
  // Notifies only when the time moves.
  void setTime(std::optional<WallTime> time) { time_.set(time); }

 private:
  Observed<std::optional<WallTime>> time_{registrar()};
};

// The time of a chart's sample whose own is `own`: the newest sample's from the chart's holder,
// where there is one (none: the samples' own times count).
inline WallTime sampleTime(WallTime own, bool newest, const std::shared_ptr<const ChartNewestTime>& holder) {
  return holder && newest ? holder->time().value_or(own) : own;
}

// The newest times of a tile's charts, one holder per chart, kept in the tile's state: each
// second gives every chart the holder it had, set to its newest time.
class ChartNewestTimes {
 public:
  // Chart `chart`'s holder, now holding `time`.
  std::shared_ptr<const ChartNewestTime> at(std::size_t chart, std::optional<WallTime> time) {
    if (holders_.size() <= chart) holders_.resize(chart + 1);
    if (!holders_[chart]) holders_[chart] = std::make_shared<ChartNewestTime>();
    holders_[chart]->setTime(time);
    return holders_[chart];
  }

 private:
  std::vector<std::shared_ptr<ChartNewestTime>> holders_;
};

}  // namespace vorbel
