#pragma once
// ChartSeries: the points of one series over a history range, as series() gives them, kept in
// two parts: the finished minutes or hours, shared by every evaluation that reads the same ones,
// and the running points after them. A long range's chart is evaluated with every sample while
// its finished part changes once a minute: two series sharing that part differ, if at all, in
// their few running points, so they are compared and taken apart without walking the day before.
#include "ZidedezUzar/History/TimedValue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class ChartSeries {
 public:
  using Values = std::vector<std::optional<double>>;

  // Finished points with their values, worked out once for every series that shares them.
  struct Finished {
    std::vector<TimedValue> points;
    Values values;
    explicit Finished(std::vector<TimedValue> points);
  };

  ChartSeries() = default;
  // Points of which none is shared: a plain series, which a list of points stands for.
  ChartSeries(std::vector<TimedValue> points);
  // The finished points, shared, then the running ones.
  ChartSeries(std::shared_ptr<const Finished> finished, std::vector<TimedValue> running);

  std::size_t size() const { return finishedCount() + running_.size(); }
  bool empty() const { return size() == 0; }
  const TimedValue& operator[](std::size_t i) const;
  const TimedValue& back() const { return (*this)[size() - 1]; }
  // All the points, in order.
  std::vector<TimedValue> points() const;
  // Their values, in order: the finished part's are copied, not worked out again.
  Values values() const;

  // The shared part, none when nothing is shared.
  const std::shared_ptr<const Finished>& finished() const { return finished_; }
  // How many of the oldest points of series with these finished parts are known alike without
  // looking: all of the part they share, none when they share none.
  static std::size_t alikeCount(const std::shared_ptr<const Finished>& a, const std::shared_ptr<const Finished>& b);

  // The same points; a shared part is not walked, and the rest is compared from the newest,
  // where a new sample changes a series.
  bool operator==(const ChartSeries& o) const;
  // The same points, but for the newest one's time (its value counts): over a long range the
  // newest point is the running second, whose time moves with every sample.
  bool sameButNewestTime(const ChartSeries& o) const;
  // The same values, whatever the times; compared from the newest.
  bool sameValues(const ChartSeries& o) const;
  // Whether each point lies a second after the one before (the shortest range's seconds counted
  // back from the newest), told once when the series is made; a shared part of minutes or hours
  // never is.
  bool secondsApart() const { return secondsApart_; }
  // Whether every point has the same value (or every one none): a line that slides stays level.
  bool level() const;

 private:
  std::size_t finishedCount() const { return finished_ ? finished_->points.size() : 0; }

  std::shared_ptr<const Finished> finished_;
  std::vector<TimedValue> running_;
  bool secondsApart_ = true;
};

// Whether two lists of values (of series sharing their first `alike`) are the same, compared
// from the newest.
bool sameValuesAfter(const ChartSeries::Values& a, const ChartSeries::Values& b, std::size_t alike);

}  // namespace vorbel
