/*
 * Maps between a plot's x and a sample's number for three spacings. Both directions must use the
 * same step for a kind, or the hover line would miss the sample it picked.
 */
#include "MonitorUI/Charts/ChartHoverAxis.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

// Rounded to the nearest whole number (halves away from zero) and held within lo...hi.
int roundedWithin(double value, int lo, int hi) {
  const double r = std::round(value);
  if (!(r >= lo)) return lo;  // NaN too
  // The bound is tested before the cast, as casting a double too large for int is undefined.
  return r > hi ? hi : static_cast<int>(r);
}

}  // namespace

std::optional<int> ChartHoverAxis::index(double x, double width) const {
  const int n = count;
  switch (kind) {
    case Kind::live: {
      // Below three samples the step's divisor, n - 2, would be zero or negative.
      if (n < 3) return even(n).index(x, width);
      const double s = width / (n - 2);
      if (!(s > 0)) return std::nullopt;
      const int d = roundedWithin((width - x) / s, 0, n);
      // With 62 samples over 600 the step is 10: x = 0 is 60 steps back and gives 1, so sample 0
      // is never picked.
      return std::clamp((n - 1) - d, 1, n - 1);
    }
    case Kind::even:
      if (n < 1) return std::nullopt;
      if (n == 1 || !(width > 0)) return n - 1;
      return roundedWithin(x / (width / (n - 1)), 0, n - 1);
    case Kind::cells: {
      if (n < 1 || !(width > 0)) return std::nullopt;
      const double cell = std::floor(x / (width / n));
      if (!(cell >= 0)) return 0;
      return cell > n - 1 ? n - 1 : static_cast<int>(cell);
    }
  }
  return std::nullopt;
}

double ChartHoverAxis::x(int i, double width) const {
  const int n = count;
  switch (kind) {
    case Kind::live:
      if (n == 2) return width * i;
      if (n <= 1) return width;
      return width - width * (n - i - 1) / (n - 2);
    case Kind::even:
      return n > 1 ? width * i / (n - 1) : width;
    case Kind::cells:
      return n < 1 ? 0 : width * (i + 0.5) / n;
  }
  return width;
}

}  // namespace vorbel
