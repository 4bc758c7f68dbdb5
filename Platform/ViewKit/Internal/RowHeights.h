#pragma once
// The heights of a lazy list's rows: measured ones, and an estimate (their mean) for the rest.
// Prefix sums live in Fenwick trees, so a row's offset and the row at an offset cost log n
// however long the list and wherever it is scrolled.
#include <cstddef>
#include <vector>

namespace vorbel {

class RowHeights {
 public:
  explicit RowHeights(double fallback = 20) : fallback_(fallback) {}

  // `count` rows, none measured.
  void reset(std::size_t count);
  std::size_t size() const { return heights_.size(); }
  bool known(std::size_t row) const;
  // The measured height, else the estimate.
  double height(std::size_t row) const;
  // Records a measured height; true when it differs from what was known.
  bool set(std::size_t row, double height);
  // The mean measured height (the fallback before any row was measured).
  double estimate() const;

  // Where `row` starts (rows apart by `spacing`); `row == size()` gives the end of the last
  // row plus one spacing.
  double top(std::size_t row, double spacing) const;
  // The first row that ends at or after `y` (the last row when none does); 0 when empty.
  std::size_t rowAt(double y, double spacing) const;

 private:
  double knownSumBefore(std::size_t row) const;
  std::size_t knownCountBefore(std::size_t row) const;
  void add(std::size_t row, double height, int count);

  double fallback_;
  std::vector<double> heights_;  // NaN until measured
  std::vector<double> sumTree_;  // Fenwick trees over the measured heights and their count
  std::vector<int> countTree_;
  double knownSum_ = 0;
  std::size_t knownCount_ = 0;
};

}  // namespace vorbel
