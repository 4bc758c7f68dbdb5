/*
 * Turns measured row heights into offsets and offsets back into rows. Measurements feed two
 * prefix-sum trees, and rows without one count at the running mean, so a new measurement can also
 * shift unmeasured rows. Rows must exist through reset before set accepts them.
 */
#include "Platform/ViewKit/Internal/RowHeights.h"

#include <cmath>

namespace vorbel {

void RowHeights::reset(std::size_t count) {
  heights_.assign(count, std::nan(""));
  // Slot 0 stays unused: row r is entered at slot r + 1.
  sumTree_.assign(count + 1, 0);
  countTree_.assign(count + 1, 0);
  knownSum_ = 0;
  knownCount_ = 0;
}

bool RowHeights::known(std::size_t row) const { return row < heights_.size() && !std::isnan(heights_[row]); }

double RowHeights::height(std::size_t row) const { return known(row) ? heights_[row] : estimate(); }

double RowHeights::estimate() const { return knownCount_ ? knownSum_ / double(knownCount_) : fallback_; }

bool RowHeights::set(std::size_t row, double height) {
  if (row >= heights_.size() || !std::isfinite(height)) return false;
  double& h = heights_[row];
  // NaN equals nothing, so a first measurement always passes this test.
  if (h == height) return false;
  bool was = !std::isnan(h);
  add(row, height - (was ? h : 0), was ? 0 : 1);
  h = height;
  return true;
}

void RowHeights::add(std::size_t row, double height, int count) {
  knownSum_ += height;
  knownCount_ += std::size_t(count);
  // Adding the lowest set bit climbs to each slot covering the row: row 4 updates slots 5, 6, 8.
  for (std::size_t i = row + 1; i < sumTree_.size(); i += i & (~i + 1)) {
    sumTree_[i] += height;
    countTree_[i] += count;
  }
}

double RowHeights::knownSumBefore(std::size_t row) const {
  double sum = 0;
  for (std::size_t i = row; i > 0; i -= i & (~i + 1)) sum += sumTree_[i];
  return sum;
}

std::size_t RowHeights::knownCountBefore(std::size_t row) const {
  std::size_t count = 0;
  for (std::size_t i = row; i > 0; i -= i & (~i + 1)) count += std::size_t(countTree_[i]);
  return count;
}

double RowHeights::top(std::size_t row, double spacing) const {
  if (row > heights_.size()) row = heights_.size();
  double unknown = double(row - knownCountBefore(row));
  // With rows 0 and 1 measured at 10 and 30, top(4, 2) is 40 + 2 * 20 + 8 = 88.
  return knownSumBefore(row) + unknown * estimate() + double(row) * spacing;
}

std::size_t RowHeights::rowAt(double y, double spacing) const {
  if (heights_.empty()) return 0;
  std::size_t lo = 0, hi = heights_.size() - 1;
  while (lo < hi) {  // row bottoms grow with the row: the first one at or past y
    std::size_t mid = lo + (hi - lo) / 2;
    // A y in the gap between rows yields the row below it.
    if (top(mid, spacing) + height(mid) >= y)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace vorbel
