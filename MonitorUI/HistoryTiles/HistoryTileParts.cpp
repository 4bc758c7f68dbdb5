/*
 * Shared helpers for the history tiles: view wrappers, a still dot drawn into a canvas, and gated
 * reads of a series. The reads give an empty series unless charts are live and a store is present;
 * LiveSeriesReader adds a memo kept in the view's state, while liveSeries reads the store directly
 * each time.
 */
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"

#include "MonitorUI/Charts/LiveNowDotMark.h"
#include "MonitorUI/DetailWindow/SeriesMemo.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <algorithm>

namespace vorbel {

View inChartWell(View content, EdgeInsets padding, ColorScheme scheme) {
  return content.padding(padding).background(ShapeStyle(Theme::colors(scheme).chartWell),
                                             RoundedRectangle(Theme::Radius::chartWell));
}

Rect stillNowDotArea(Point centre, double radius, std::optional<double> halo) {
  // With radius 4 and no halo the reach is max(0, 5) + 1 = 6, a 12 by 12 square; a halo of 9 makes
  // it 10.
  const double reach = std::max(halo.value_or(0), radius + 1) + 1;  // the halo, or the disc and its ring
  return Rect{{centre.x - reach, centre.y - reach}, {2 * reach, 2 * reach}};
}

void drawStillNowDot(GraphicsContext& context, Point centre, Color color, double radius, std::optional<double> halo) {
  // A window repaints the newest columns band by band: most bands miss the dot.
  if (const auto drawn = context.drawnBounds(); drawn && !drawn->intersects(stillNowDotArea(centre, radius, halo)))
    return;
  const auto disc = [&](double r) {
    Path path;
    path.addEllipse({{centre.x - r, centre.y - r}, {2 * r, 2 * r}});
    return path;
  };
  if (halo) context.fill(disc(*halo), color.withOpacity(Theme::nowHaloOpacity));
  context.fill(disc(radius), color);
  // Stroked after the fill and centred on the disc's edge, the 2-wide ring covers the disc's
  // outermost unit and reaches one beyond, which is the radius + 1 in stillNowDotArea. Change both
  // together, or the band test above skips bands the ring touches.
  context.stroke(disc(radius), Theme::colors(context.environment()).chartWell, 2);
}

View wellApart(View well) { return VStack(HorizontalAlignment::center, 0, {std::move(well)}); }

LiveChartMachine chartMachineAt(const LiveChartMachine& machine, HistoryRange range) {
  return isLive(range) ? machine : LiveChartMachine{machine.shown, std::nullopt};
}

std::vector<std::optional<double>> valuesOf(const std::vector<TimedValue>& points) {
  std::vector<std::optional<double>> out;
  out.reserve(points.size());
  for (const TimedValue& p : points) out.push_back(p.value);
  return out;
}

std::optional<double> newestValue(const std::vector<std::optional<double>>& values) {
  // The last entry may itself be empty, so a series ending in a gap gives none rather than an
  // older value.
  return values.empty() ? std::nullopt : values.back();
}

std::vector<TimedValue> liveSeries(const EnvironmentValues& environment, const std::shared_ptr<const HistoryStore>& history,
                                   const SeriesKey& key, bool worst) {
  if (!environment.get<ChartsLiveKey>() || !history) return {};
  return series(*history, key, environment.get<HistoryRangeKey>(), worst);
}

// Takes one state slot on construction and keeps a reference to the environment, so use the reader
// only while that body runs.
LiveSeriesReader::LiveSeriesReader(BodyContext& cx, std::shared_ptr<const HistoryStore> history)
    : environment_(cx.environment()), history_(std::move(history)), memo_(cx.state(std::make_shared<SeriesMemo>())) {}

std::vector<TimedValue> LiveSeriesReader::operator()(const SeriesKey& key, bool worst) const {
  return chartSeries(key, worst).points();
}

ChartSeries LiveSeriesReader::chartSeries(const SeriesKey& key, bool worst) const {
  if (!environment_.get<ChartsLiveKey>() || !history_) return {};
  // The memo is shared through the state, so what it keeps outlasts this reader.
  return (*memo_)->chartSeries(history_, key, environment_.get<HistoryRangeKey>(), worst);
}

}  // namespace vorbel
