/*
 * Shows how much swap a machine uses as a figure, a word in a pill and a five-minute sparkline.
 * Tile23SwapModel takes the live entry's swap and memory pressure and derives value, level and
 * word; the view asks it for colours and reads the samples from the history. The level follows the
 * swap amount alone, but it gives the tile a warning colour only while memory pressure is above
 * normal.
 */
#include "MonitorUI/MemoryTiles/Tile23Swap.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/MemoryTiles/TileWell.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/LoadThresholds.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>

namespace vorbel {
namespace {

constexpr double kScaleTop = 4294967296.0;  // 4 GiB
constexpr int kSeconds = 300;

}  // namespace

// Value, level and word are set together or not at all, so a missing level stands for no reading
// in the methods below. An unknown pressure counts as not raised.
Tile23SwapModel::Tile23SwapModel(std::optional<std::uint64_t> swapUsedBytes, std::optional<MemoryPressureLevel> pressure)
    : value(StatText::missing()),
      pressureIsUp(pressure && *pressure != MemoryPressureLevel::normal) {
  if (!swapUsedBytes) return;
  const double gib = double(*swapUsedBytes) / 1073741824.0;
  if (!std::isfinite(gib) || gib > 1e12) return;
  value = StatFormat::memoryText(*swapUsedBytes);
  level = LoadThresholds::swapUsedGiB.level(gib);
  pillWord = pillWordFor(*level);
}

// Swap and pressure are looked up separately, so a live sample without memory figures still shows
// its swap, only without warning colours. An entry that is not live yields neither.
Tile23SwapModel::Tile23SwapModel(const MachineEntry& entry)
    : Tile23SwapModel(
          [&]() -> std::optional<std::uint64_t> {
            if (entry.status != MachineStatus::live || !entry.snapshot || !entry.snapshot->swap) return std::nullopt;
            return entry.snapshot->swap->usedBytes;
          }(),
          [&]() -> std::optional<MemoryPressureLevel> {
            if (entry.status != MachineStatus::live || !entry.snapshot || !entry.snapshot->memory) return std::nullopt;
            return entry.snapshot->memory->pressureLevel;
          }()) {}

std::string Tile23SwapModel::pillWordFor(HeatLevel level) {
  switch (level) {
    case HeatLevel::calm: return "None used";
    case HeatLevel::warm: return "In use";
    // The number comes from the threshold itself, so the word follows when the threshold changes.
    // The cast drops any fraction: 2.5 would read as 2.
    case HeatLevel::hot: return "Over " + std::to_string(static_cast<int>(LoadThresholds::swapUsedGiB.hotAt)) + " GB";
  }
  return {};
}

// Swap in use while pressure is normal gets the plain look, however large the amount.
StateStyle Tile23SwapModel::style(ColorScheme scheme) const {
  if (!level) return StateStyle::noReading(scheme);
  return pressureIsUp ? StateStyle::of(*level, scheme) : StateStyle::plain(scheme);
}

// Differs from style() in the calm case: with raised pressure and a calm level the figure keeps
// the normal text colour, while the pill and the line take the calm look.
Color Tile23SwapModel::figureColor(ColorScheme scheme) const {
  if (!level) return StateStyle::noReading(scheme).color;
  if (pressureIsUp && *level == HeatLevel::hot) return StateStyle::hot(scheme).color;
  if (pressureIsUp && *level == HeatLevel::warm) return StateStyle::warm(scheme).color;
  return Theme::colors(scheme).text1;
}

View Tile23Swap::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const ColorScheme scheme = env.colorScheme;
  const bool chartsLive = env.get<ChartsLiveKey>();
  const Tile23SwapModel model(entry);
  const StateStyle style = model.style(scheme);
  std::vector<std::optional<double>> samples;
  // When charts are not live or there is no history, the samples stay empty and the sparkline is
  // still built, so the tile keeps its height.
  if (chartsLive && history) samples = history->lastSecondValues(kSeconds, SeriesKey(SeriesKey::Case::swapUsedBytes));

  ViewList children{ChartHeader{StatName::swap.full(), StatName::swap.symbol(), std::string("5 min"), labels},
                    ValueText(model.value, 36, 15, FontWeight::semibold, FontWeight::semibold,
                              model.figureColor(scheme), std::nullopt, 2)};
  // The word is missing exactly when the level is, so a tile without a reading has no pill.
  if (model.pillWord) {
    children.push_back(View(StateMark{style, model.pillWord, 12, false, 24, 10, std::nullopt, true})
                           .padding(Edge::horizontal, 10)
                           .frame(FixedFrame{.height = 24})
                           .background(ShapeStyle(style.color.withOpacity(0.16)), Capsule())
                           .accessibilityElement(AccessibilityChildBehavior::ignore)
                           .accessibilityLabel(*model.pillWord));
  }
  // Line, fill and pill share the style's colour, so the whole chart changes colour with the
  // newest reading, older samples included.
  const Color line = style.color;
  const Color baseline = Theme::neutral(scheme, 0.1);
  const SparklineLayer sparkline{
      samples, {kScaleTop, 3, 6}, line, 2, line.withOpacity(0.18), SparklineLayer::Baseline{2.5, baseline, 1, false}};
  children.push_back(View(sparkline.liveSlide(entry, chartsLive))
                         .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 44, .maxHeight = 44})
                         .accessibilityElement(AccessibilityChildBehavior::ignore)
                         .accessibilityLabel("Swap, last 5 minutes"));
  // The 4 GB named here is the scale's top written out by hand, so it has to change together with
  // kScaleTop.
  children.push_back(
      Text("Chart scale: 0 to 4 GB.").font(Font::system(12)).foregroundColor(Theme::neutral(scheme, 0.5)));
  return tileWell(std::move(children), 10, 20, env);
}

}  // namespace vorbel
