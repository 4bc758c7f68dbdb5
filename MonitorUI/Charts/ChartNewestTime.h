#pragma once
// The time of a chart's newest point, for its hover readout. Over a long range the newest point
// is the running second: its time moves with every sample while its value, and so the drawing,
// often stays (a GPU at rest). A chart that keeps its views through such a second reads the time
// here, and a hover that shows it is made again when it moves. Main thread only.
#include "Platform/Base/Observable.h"
#include "Platform/Base/WallTime.h"

#include <optional>

namespace vorbel {

class ChartNewestTime : public Observable {
 public:
  std::optional<WallTime> time() const { return time_.get(); }
  // Notifies only when the time moves.
  void setTime(std::optional<WallTime> time) { time_.set(time); }

 private:
  Observed<std::optional<WallTime>> time_{registrar()};
};

}  // namespace vorbel
