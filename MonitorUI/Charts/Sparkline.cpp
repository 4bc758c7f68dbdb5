#include "MonitorUI/Charts/Sparkline.h"

#include <cmath>

namespace vorbel {

Sparkline::Sparkline(const std::vector<std::optional<double>>& values, int pointCount, Color color,
                     double lineWidth, bool isFlat)
    : points(resampled(values, pointCount)), color(color), lineWidth(lineWidth), isFlat(isFlat) {}

std::vector<std::optional<double>> Sparkline::resampled(const std::vector<std::optional<double>>& values,
                                                        int pointCount) {
  const std::size_t n = values.size();
  if (pointCount <= 0 || static_cast<std::size_t>(pointCount) >= n) return values;
  const auto count = static_cast<std::size_t>(pointCount);
  std::vector<std::optional<double>> out;
  out.reserve(count);
  for (std::size_t b = 0; b < count; ++b) {
    const std::size_t first = n * b / count, end = n * (b + 1) / count;
    double sum = 0;
    int taken = 0;
    for (std::size_t i = first; i < end; ++i) {
      if (values[i] && std::isfinite(*values[i])) {
        sum += *values[i];
        ++taken;
      }
    }
    out.push_back(taken > 0 ? std::optional<double>(sum / taken) : std::nullopt);
  }
  return out;
}

}  // namespace vorbel
