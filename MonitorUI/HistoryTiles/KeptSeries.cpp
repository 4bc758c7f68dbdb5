/*
 * Pairs a chart's samples with a shared holder of its newest time. Comparison then ignores the
 * times that the holder supplies, while hover reads go through it.
 */
#include "MonitorUI/HistoryTiles/KeptSeries.h"

#include <optional>
#include <utility>

namespace vorbel {

KeptSeries KeptSeries::of(ChartSeries samples, ChartNewestTimes& times, std::size_t chart, std::optional<Instant> heardAt) {
  // Time and spacing are read before the samples are moved into the result.
  const std::optional<WallTime> newest = samples.empty() ? std::nullopt : std::optional(samples.back().time);
  const bool secondsApart = samples.secondsApart();
  return {std::move(samples), times.at(chart, newest, secondsApart, heardAt)};
}

WallTime KeptSeries::timeAt(const ChartSeries& samples, std::size_t index,
                            const std::shared_ptr<const ChartNewestTime>& newestTime) {
  // Counts back from the newest: of 300 samples, index 297 is 2 back. The index must be below the
  // size, or the unsigned subtraction wraps.
  return sampleTime(samples[index].time, samples.size() - 1 - index, newestTime);
}

std::function<void()> KeptSeries::follow(const std::shared_ptr<const ChartNewestTime>& newestTime) {
  if (!newestTime) return {};
  return [newestTime = newestTime] { (void)newestTime->time(); };
}

bool KeptSeries::same(const ChartSeries& a, const ChartSeries& b, const std::shared_ptr<const ChartNewestTime>& newestTime) {
  if (!newestTime) return a == b;
  return a.sameButNewestTime(b) || (a.sameValues(b) && a.secondsApart() && b.secondsApart());
}

}  // namespace vorbel
