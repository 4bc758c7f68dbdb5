#pragma once
// Pieces the history tiles share: the chart well they sit in, the still now-dot drawn inside a
// canvas, and the series a tile reads only while its charts are live.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/DetailWindow/ChartSeries.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/History/SeriesKey.h"
#include "ZidedezUzar/History/TimedValue.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class HistoryStore;
class SeriesMemo;

// The content padded on a rounded chart-well plate.
View inChartWell(View content, EdgeInsets padding, ColorScheme scheme);
inline View inChartWell(View content, double padding, ColorScheme scheme) {
  return inChartWell(std::move(content), EdgeInsets{padding, padding, padding, padding}, scheme);
}

// A tile's well as the one view of the tile's body, in a stack of its own. The modifiers set on
// the tile go onto its body's views: on the well itself they would make each second's well
// differ from the one before (the window sets the sample's beat, which moves with each sample),
// and it would be made again even where it is the same. On the stack they leave the well to be
// compared alone.
View wellApart(View well);

// The still dot on a chart's newest value, drawn into a canvas: a faint halo, a ring of the
// well's colour, the disc.
void drawStillNowDot(GraphicsContext& context, Point centre, Color color, double radius, std::optional<double> halo);
// Where drawStillNowDot draws, with a pixel for antialiasing.
Rect stillNowDotArea(Point centre, double radius, std::optional<double> halo);

// What a chart over the range shows of its machine: the newest sample's time only in the
// five-minute range, where the chart slides with it; over a longer range a new second changes a
// chart only through its samples.
LiveChartMachine chartMachineAt(const LiveChartMachine& machine, HistoryRange range);

// The values of a series, in order.
std::vector<std::optional<double>> valuesOf(const std::vector<TimedValue>& points);
// The last value, none when there is none or it is missing.
std::optional<double> newestValue(const std::vector<std::optional<double>>& values);

// A series over the environment's range, read only while charts are live and a store is at
// hand; otherwise empty.
std::vector<TimedValue> liveSeries(const EnvironmentValues& environment, const std::shared_ptr<const HistoryStore>& history,
                                   const SeriesKey& key, bool worst = false);

// liveSeries for a view's body, through a memo the view keeps in its state: the same points,
// with a long range's finished minutes read once a minute instead of with every sample. Made
// at the top of the body, before any condition, as the body's state slots are taken in order.
class LiveSeriesReader {
 public:
  LiveSeriesReader(BodyContext& cx, std::shared_ptr<const HistoryStore> history);
  std::vector<TimedValue> operator()(const SeriesKey& key, bool worst = false) const;
  // The same points with a long range's finished part shared from one sample to the next.
  ChartSeries chartSeries(const SeriesKey& key, bool worst = false) const;

 private:
  const EnvironmentValues& environment_;
  std::shared_ptr<const HistoryStore> history_;
  State<std::shared_ptr<SeriesMemo>> memo_;
};

}  // namespace vorbel
