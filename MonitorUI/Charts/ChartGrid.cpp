#include "MonitorUI/Charts/ChartGrid.h"

#include <cmath>

namespace vorbel {

namespace ChartGrid {

std::vector<double> timeFractions(int n) {
  std::vector<double> out;
  for (int k = 1; k <= n - 2; ++k) out.push_back(static_cast<double>(k) / (n - 1));
  return out;
}

double pixelCentre(double v) { return std::round(v) + 0.5; }

}  // namespace ChartGrid

}  // namespace vorbel
