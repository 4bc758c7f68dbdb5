#include "MonitorUI/Charts/ChartPath.h"

#include <algorithm>

namespace vorbel {

namespace ChartPath {

namespace {

// The Catmull-Rom segments of one run from its point `first` to `last`, each bent through the
// run's points beside it, the path already standing on its point `first`.
void addCurves(Path& path, const std::vector<Point>& run, std::ptrdiff_t first, std::ptrdiff_t last) {
  const auto m = static_cast<std::ptrdiff_t>(run.size());
  auto at = [&](std::ptrdiff_t k) { return run[std::clamp<std::ptrdiff_t>(k, 0, m - 1)]; };
  for (std::ptrdiff_t k = first; k < last; ++k) {
    const Point p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    const Point c1{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6};
    const Point c2{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6};
    path.addCurve(p2, c1, c2);
  }
}

// Each run's points drawn to, `first` to `last`: all of them, less an end of the cut that only
// bends the curve beside it. A run left with one point drawn is a lone point only when it has no
// other: the end of a longer one draws nothing there.
struct Drawn {
  const std::vector<Point>& run;
  std::ptrdiff_t first, last;
  bool lone() const { return run.size() == 1; }
};

template <typename Draw>
void forEachDrawn(const ChartCut& cut, const Draw& draw) {
  const std::vector<std::vector<Point>> all = runs(cut.points);
  for (std::size_t r = 0; r < all.size(); ++r) {
    const std::vector<Point>& run = all[r];
    const bool bentFirst = r == 0 && cut.bendsFirst && cut.points.front().has_value();
    const bool bentLast = r + 1 == all.size() && cut.bendsLast && cut.points.back().has_value();
    const Drawn d{run, bentFirst ? 1 : 0, std::ssize(run) - 1 - (bentLast ? 1 : 0)};
    if (d.first < d.last || (d.first == d.last && d.lone())) draw(d);
  }
}

}  // namespace

ChartPoints points(const std::vector<std::optional<double>>& values, double width, const ChartYMapping& y) {
  const std::size_t n = values.size();
  ChartPoints out;
  out.reserve(n);
  if (n == 1) {
    out.push_back(values[0] ? std::optional<Point>(Point{width, y(*values[0])}) : std::nullopt);
    return out;
  }
  const double step = n >= 2 ? width / static_cast<double>(n - 1) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i]) {
      out.push_back(Point{step * static_cast<double>(i), y(*values[i])});
    } else {
      out.push_back(std::nullopt);
    }
  }
  return out;
}

std::vector<std::vector<Point>> runs(const ChartPoints& points) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> current;
  for (const auto& point : points) {
    if (point) {
      current.push_back(*point);
    } else if (!current.empty()) {
      out.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

Path line(const ChartPoints& points) { return line(ChartCut{points}); }

Path line(const ChartCut& cut) {
  Path path;
  forEachDrawn(cut, [&](const Drawn& d) {
    path.moveTo(d.run[std::size_t(d.first)]);
    if (d.lone()) {
      path.addLine(d.run.front());
    } else {
      addCurves(path, d.run, d.first, d.last);
    }
  });
  return path;
}

Path area(const ChartPoints& points, double baselineY) { return area(ChartCut{points}, baselineY); }

Path area(const ChartCut& cut, double baselineY) {
  Path path;
  forEachDrawn(cut, [&](const Drawn& d) {
    if (d.first == d.last) return;
    const Point from = d.run[std::size_t(d.first)], to = d.run[std::size_t(d.last)];
    path.moveTo(from);
    addCurves(path, d.run, d.first, d.last);
    path.addLine({to.x, baselineY});
    path.addLine({from.x, baselineY});
    path.closeSubpath();
  });
  return path;
}

ChartCut around(const ChartPoints& points, const std::optional<Rect>& drawn, double reach) {
  if (!drawn) return {points};
  const double left = drawn->minX() - reach, right = drawn->maxX() + reach;
  const std::ptrdiff_t n = std::ssize(points);
  // The last point whose curves on its far side stay out of reach of the columns, on each side:
  // the curves on from it are drawn, and bend through the one beyond it. Searched from the
  // newest end, where a live chart's repaints are.
  std::ptrdiff_t before = 0, after = n - 1;
  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    if (!points[std::size_t(i)]) continue;
    if (points[std::size_t(i)]->x > right) after = i;
    if (points[std::size_t(i)]->x < left) {
      before = i;
      break;
    }
  }
  constexpr std::ptrdiff_t neighbours = 1;
  const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, before - neighbours), to = std::min(n - 1, after + neighbours);
  if (to < from) return {};
  return {ChartPoints(points.begin() + from, points.begin() + to + 1), from < before, to > after};
}

}  // namespace ChartPath

}  // namespace vorbel
