/*
 * Makes a shared finished part and a series' own running part read as one list, and compares such
 * lists cheaply. Sharing is recognised by the pointer, not by content: two series holding the same
 * Finished object can skip its points, while equal parts built separately are compared point by
 * point. This works because a Finished is held as const, so its points and values stay as they
 * were when the series was made.
 */
#include "MonitorUI/DetailWindow/ChartSeries.h"

#include <algorithm>
#include <chrono>

namespace vorbel {

// The parameter has the member's name and is moved from at once, so the body must say this->points
// to reach the filled list.
ChartSeries::Finished::Finished(std::vector<TimedValue> points) : points(std::move(points)) {
  values.reserve(this->points.size());
  for (const TimedValue& p : this->points) values.push_back(p.value);
}

namespace {
// Searches for the first pair that is not exactly one second apart; finding none means true, as it
// also does for a list of no points or one.
bool eachASecondAfterTheOneBefore(const std::vector<TimedValue>& points) {
  return std::adjacent_find(points.begin(), points.end(), [](const TimedValue& a, const TimedValue& b) {
           return b.time - a.time != std::chrono::seconds(1);
         }) == points.end();
}
}  // namespace

// The flag is worked out from running_, not from the moved parameter, which relies on running_
// being declared before it.
ChartSeries::ChartSeries(std::vector<TimedValue> points)
    : running_(std::move(points)), secondsApart_(eachASecondAfterTheOneBefore(running_)) {}

ChartSeries::ChartSeries(std::shared_ptr<const Finished> finished, std::vector<TimedValue> running)
    : finished_(std::move(finished)),
      running_(std::move(running)),
      secondsApart_(finishedCount() == 0 && eachASecondAfterTheOneBefore(running_)) {}

// With 3 finished points, index 4 reads running_[1]. The index is not checked, so it must be below
// size().
const TimedValue& ChartSeries::operator[](std::size_t i) const {
  const std::size_t n = finishedCount();
  return i < n ? finished_->points[i] : running_[i - n];
}

std::vector<TimedValue> ChartSeries::points() const {
  std::vector<TimedValue> out;
  out.reserve(size());
  if (finished_) out.insert(out.end(), finished_->points.begin(), finished_->points.end());
  out.insert(out.end(), running_.begin(), running_.end());
  return out;
}

ChartSeries::Values ChartSeries::values() const {
  Values out;
  out.reserve(size());
  if (finished_) out.insert(out.end(), finished_->values.begin(), finished_->values.end());
  for (const TimedValue& p : running_) out.push_back(p.value);
  return out;
}

// Two null parts give 0, because nothing is shared.
std::size_t ChartSeries::alikeCount(const std::shared_ptr<const Finished>& a, const std::shared_ptr<const Finished>& b) {
  return a && a == b ? a->points.size() : 0;
}

bool ChartSeries::operator==(const ChartSeries& o) const {
  if (size() != o.size()) return false;
  // Equal sizes and the same finished part leave running parts of equal length, so comparing those
  // settles it.
  if (finished_ && finished_ == o.finished_) return running_ == o.running_;
  for (std::size_t i = size(); i-- > 0;) {
    if (!((*this)[i] == o[i])) return false;
  }
  return true;
}

bool ChartSeries::sameButNewestTime(const ChartSeries& o) const {
  if (size() != o.size()) return false;
  if (empty()) return true;
  const std::size_t newest = size() - 1;
  if (back().value != o.back().value) return false;
  if (finished_ && finished_ == o.finished_)
    return running_.empty() || std::equal(running_.begin(), running_.end() - 1, o.running_.begin());
  // Starts below the newest point, whose value was compared above and whose time does not count.
  for (std::size_t i = newest; i-- > 0;) {
    if (!((*this)[i] == o[i])) return false;
  }
  return true;
}

bool ChartSeries::sameValues(const ChartSeries& o) const {
  if (size() != o.size()) return false;
  const auto sameValue = [](const TimedValue& a, const TimedValue& b) { return a.value == b.value; };
  if (finishedCount() == 0 && o.finishedCount() == 0)
    return std::equal(running_.rbegin(), running_.rend(), o.running_.rbegin(), sameValue);
  const std::size_t alike = alikeCount(finished_, o.finished_);
  // Stops at the shared part: with 60 shared points and 5 running ones, only indices 64 down to 60
  // are read.
  for (std::size_t i = size(); i-- > alike;) {
    if ((*this)[i].value != o[i].value) return false;
  }
  return true;
}

// A series of no points or one is level. With a finished part, the walk by index also compares its
// last point with the first running one.
bool ChartSeries::level() const {
  const auto differ = [](const TimedValue& a, const TimedValue& b) { return a.value != b.value; };
  if (finishedCount() == 0) return std::adjacent_find(running_.begin(), running_.end(), differ) == running_.end();
  for (std::size_t i = 1; i < size(); ++i) {
    if (differ((*this)[i - 1], (*this)[i])) return false;
  }
  return true;
}

bool sameValuesAfter(const ChartSeries::Values& a, const ChartSeries::Values& b, std::size_t alike) {
  // The minimum keeps the end of the range inside the list when alike exceeds its size. With 5
  // values and alike 3, only the last two are compared; the caller answers for the first three.
  return a.size() == b.size() && std::equal(a.rbegin(), a.rend() - std::ptrdiff_t(std::min(alike, a.size())), b.rbegin());
}

}  // namespace vorbel
