/*
 * Limits a mark's corner radius to what its frame can hold, and gives each pace its duration and
 * curve.
 */
#include "MonitorUI/Charts/LiveLevelMark.h"

#include <algorithm>

namespace vorbel {

double LiveLevelMark::cornerRadius() const {
  // A radius of 8 on a 40 by 6 frame becomes 3.
  return std::max(0.0, std::min({radius, frame.width() / 2, frame.height() / 2}));
}

LivePaceTiming timing(LiveLevelPace pace) {
  switch (pace) {
    case LiveLevelPace::snappy: return {0.45, {0.2, 0.9}, {0.25, 1.0}};
    case LiveLevelPace::flowing: return {1.0, {0, 0}, {1, 1}};
  }
  // Reached only by a value outside the enum, which gets the snappy timing.
  return {0.45, {0.2, 0.9}, {0.25, 1.0}};
}

}  // namespace vorbel
