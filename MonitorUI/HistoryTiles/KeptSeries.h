#pragma once
// A chart's samples as a tile keeps them from one second to the next: the series, its finished
// part shared, and the time of its newest point kept apart for the hover. Over a long range the
// newest point is the running second, whose time moves with every sample while the drawing often
// stays: two kept series that differ only in that time chart the same, and a hover on the newest
// point reads the time from the holder, which follows it. Over the shortest range the samples lie
// a second apart up to the newest and all their times move: two such series with the same values
// chart the same, and a hover counts each time back from the holder's.
#include "MonitorUI/Charts/ChartNewestTime.h"
#include "MonitorUI/DetailWindow/ChartSeries.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace vorbel {

struct KeptSeries {
  ChartSeries samples;
  std::shared_ptr<const ChartNewestTime> newestTime;  // none: the samples' own times count

  // The series with chart `chart`'s holder among `times`, set to its newest time (and whether
  // its samples lie a second apart) and to the instant `heardAt` of a chart that slides with it.
  static KeptSeries of(ChartSeries samples, ChartNewestTimes& times, std::size_t chart,
                       std::optional<Instant> heardAt = std::nullopt);

  std::size_t size() const { return samples.size(); }
  // The time of sample `index`: the newest one's from the holder where there is one.
  WallTime timeAt(std::size_t index) const { return timeAt(samples, index, newestTime); }
  // What a hover reads to follow the newest time while a readout may show (ChartHover::follow);
  // none without a holder.
  std::function<void()> follow() const { return follow(newestTime); }

  // The same for a series and its holder held apart.
  static WallTime timeAt(const ChartSeries& samples, std::size_t index, const std::shared_ptr<const ChartNewestTime>& newestTime);
  static std::function<void()> follow(const std::shared_ptr<const ChartNewestTime>& newestTime);
  // The same points, but for the times a holder keeps: the newest one's, or every one's where
  // both series lie a second apart.
  static bool same(const ChartSeries& a, const ChartSeries& b, const std::shared_ptr<const ChartNewestTime>& newestTime);
  bool operator==(const KeptSeries& o) const {
    return newestTime == o.newestTime && same(samples, o.samples, newestTime);
  }
};

}  // namespace vorbel
