/*
 * Shows the Neural Engine's power as a figure, an active or idle pill and a five-minute sparkline.
 * The figure and pill come from the entry's live snapshot through Tile19Reading, while the line
 * comes from the history store, so either can be present without the other. Both the pill and the
 * shaded stretches compare against PowerStats::neuralEngineActiveWatts, which keeps them in
 * agreement about what counts as active.
 */
#include "MonitorUI/HistoryTiles/Tile19NeuralEngine.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

namespace vorbel {

namespace {

// The header, the time labels and the accessibility label spell out five minutes as text, so they
// must change together with this number.
constexpr int liveSeconds = 300;
// A fixed top, so the same draw has the same height from one sample to the next instead of being
// rescaled to the window.
constexpr double sparkTopWatts = 6;

// State is told by word as well as colour. The children are ignored for accessibility and replaced
// by that one word, so the dot is not read out.
View pill(Tile19Activity activity, const Theme::Colors& c, ColorScheme scheme) {
  const bool active = activity == Tile19Activity::active;
  const std::string word = active ? "Active" : "Idle";
  return HStack(VerticalAlignment::center, 8,
                {Circle().fill(active ? c.ane : Theme::neutral(scheme, 0.35)).frame(FixedFrame{8, 8}),
                 Text(word).font(Font::system(14, FontWeight::semibold))})
      .foregroundStyle(active ? c.ane : Theme::neutral(scheme, 0.55))
      .padding(Edge::horizontal, 12)
      .frame(FixedFrame{.height = 28})
      .background(ShapeStyle(active ? c.ane.withOpacity(0.16) : Theme::neutral(scheme, 0.08)), Capsule())
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(word);
}

}  // namespace

// The lambda is called on the spot so that the work fits into the delegating initializer. The
// snapshot handle stays in a local until the power stats have been copied out; without a snapshot
// the reading is built from none.
Tile19Reading::Tile19Reading(const MachineEntry& entry) : Tile19Reading([&]() -> std::optional<PowerStats> {
  const SnapshotHandle live = entry.liveSnapshot();
  return live ? live->power : std::nullopt;
}()) {}

// Activity stays unset without a usable reading, which is different from idle: body() then leaves
// the pill out. A draw exactly at the threshold is idle.
Tile19Reading::Tile19Reading(const std::optional<PowerStats>& power)
    : text(StatFormat::wattsText(power ? power->aneWatts : std::nullopt)) {
  const std::optional<double> watts = power ? StatFormat::sane(power->aneWatts) : std::nullopt;
  if (watts) activity = *watts > PowerStats::neuralEngineActiveWatts ? Tile19Activity::active : Tile19Activity::idle;
}

// Runs are half-open, first index and one past the last: with samples 2, 3 and 4 active out of six
// the result is (2, 5). A missing value ends a run just as an idle one does.
std::vector<std::pair<int, int>> Tile19NeuralEngine::activeRuns(const std::vector<std::optional<double>>& values) {
  std::vector<std::pair<int, int>> runs;
  std::optional<int> start;
  // Goes one step past the last sample, where active is false, so a run that reaches the newest
  // sample is closed as well. The bounds test must stay first in the condition below for that
  // step.
  for (int i = 0; i <= int(values.size()); ++i) {
    const bool active = i < int(values.size()) && values[std::size_t(i)] &&
                        *values[std::size_t(i)] > PowerStats::neuralEngineActiveWatts;
    if (active && !start) start = i;
    if (!active && start) {
      runs.emplace_back(*start, i);
      start.reset();
    }
  }
  return runs;
}

View Tile19NeuralEngine::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const bool chartsLive = env.get<ChartsLiveKey>();
  const Tile19Reading reading(entry);
  // Idle and unknown share the muted tone; the missing text and the absent pill tell unknown
  // apart.
  const Color tone = reading.activity == Tile19Activity::active ? c.ane : Theme::neutral(env.colorScheme, 0.55);
  // With charts not live the history is not read, and the empty list leaves no line values and no
  // shading. The figure and pill still come from the entry.
  const std::vector<std::optional<double>> values =
      chartsLive && history ? history->lastSecondValues(liveSeconds, SeriesKey(SeriesKey::Case::aneWatts))
                            : std::vector<std::optional<double>>{};

  ViewList figure;
  if (labels != LabelMode::text)
    figure.push_back(SymbolSource::image(symbolName(StatKind::power))
                         .font(Font::system(20, FontWeight::semibold))
                         .foregroundStyle(reading.text.isMissing() ? c.off : tone)
                         .accessibilityHidden());
  figure.push_back(ValueText(reading.text, 44, 17, FontWeight::semibold, FontWeight::semibold, tone, std::nullopt, 2));
  ViewList readingRow{HStack(VerticalAlignment::center, 6, std::move(figure))};
  if (reading.activity) readingRow.push_back(pill(*reading.activity, c, env.colorScheme));

  std::vector<std::pair<int, int>> spans;
  // Turns the half-open runs into closed ranges for the shading: (2, 5) becomes (2, 4), and a
  // single active sample (7, 8) becomes (7, 7).
  for (const auto& [first, end] : activeRuns(values)) spans.emplace_back(first, end - 1);
  SparklineLayer::Spans shading{spans, c.ane.withOpacity(0.08), 4};
  const SparklineLayer sparkline{values,
                                 {sparkTopWatts, 3, 8},
                                 c.ane,
                                 2,
                                 c.ane.withOpacity(0.22),
                                 SparklineLayer::Baseline{0.5, Theme::neutral(env.colorScheme, 0.1), 1, true},
                                 shading};
  // Ignoring the children gives the chart one spoken label. It slides only while charts are live
  // and motion is on.
  View spark = View(sparkline.liveSlide(entry, chartsLive && GraphMotion::isOn()))
                   .clipped()
                   .frame(FixedFrame{.height = 64})
                   .accessibilityElement(AccessibilityChildBehavior::ignore)
                   .accessibilityLabel("Neural Engine power, last 5 minutes");

  View content = VStack(HorizontalAlignment::leading, 14,
                        {View(ChartHeader{label(StatKind::neuralEngine), symbolName(StatKind::neuralEngine), "5 min", labels}),
                         HStack(VerticalAlignment::center, 16, std::move(readingRow)), spark,
                         View(ChartTimeLabels(std::vector<std::string>{"5 min ago", "Now"}))});
  return inChartWell(content.frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                                 .alignment = Alignment::leading()}),
                     20, env.colorScheme);
}

}  // namespace vorbel
