#pragma once
// The recorded-request review's two charts over one time axis, in seconds since the recording began: the
// decode speed of every completed request, and the GPU clock of every machine sample with the
// samples that saw swap writes as diamonds on an event lane. A dashed line marks the inspected
// sample of the selected request (its completion when it has none); a click or drag on the
// decode chart picks the nearest request, and a button steps through the swap writes.
#include "Platform/ViewKit/Charts/PointChart.h"
#include "ZidedezUzar/LocalAI/RecordedComparison.h"

#include <functional>
#include <utility>
#include <vector>

namespace vorbel {

struct RunPlots {
  using Event = std::pair<int, int>;  // request index, sample index
  RecordedComparison report;
  int selection = 0;
  int sampleIndex = 0;
  std::function<void(int, int)> inspect;

  double finishTime(int request) const;
  double sampleTime(int request, int sample) const;
  // 0 ... max(1, the latest finish).
  PointChart::Domain timeDomain() const;
  std::vector<Event> swapWriteEvents() const;
  // Where the dashed line stands.
  double cursorTime() const;
  // The request whose finish is nearest to `seconds`; ties keep the earlier one.
  int nearestRequest(double seconds) const;
  // The next swap write after the inspected sample, wrapping round to the first.
  std::optional<Event> nextSwapWrite() const;
  void inspectNextSwapWrite() const;

  View body() const;
};

}  // namespace vorbel
