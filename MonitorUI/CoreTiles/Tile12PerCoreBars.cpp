/*
 * Turns a machine's CPU reading into groups of vertical load bars with peak marks. The view body
 * gathers peaks from the history store, builds the model from the live snapshot and those peaks,
 * then cuts each group into strips whose bars become tracks, fills and peak marks in one level
 * view. Peaks are matched to bars by core index. Without core readings, the chip's core counts
 * supply placeholder bars and a note is laid over them.
 */
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/CoreGroups.h"
#include "MonitorUI/Charts/LiveLevel.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

using Model = Tile12PerCoreBarsModel;

// Takes the larger of the stored peak and the load now, so the mark cannot sit below the top of
// its bar: a stored 0.4 with a load of 0.7 gives 0.7. A core that is absent from the map, or
// present without a value, gets no mark at all.
std::optional<double> peakOf(const Tile12PeakMap& peaks, std::int64_t index, double load) {
  const auto found = peaks.find(index);
  if (found == peaks.end() || !found->second) return std::nullopt;
  return std::max(clampedLoad(*found->second), load);
}

// The empty list is static because a reference is returned and must outlive the call. With a
// reading, the reference points into the snapshot, so it must not be kept longer than that.
const std::vector<CoreStats>& coresOf(const MetricsSnapshot* snapshot) {
  static const std::vector<CoreStats> none;
  return snapshot && snapshot->cpu ? snapshot->cpu->cores : none;
}

// The most bars one strip holds: 20 bars fit the narrowest card the tile is placed in. A group
// with more (a many-core machine) wraps into further strips below, so no bar is ever clipped.
constexpr std::size_t kBarsPerStrip = 20;

View strips(const std::vector<Model::Bar>& bars, bool moves) {
  namespace T = Theme::Tile12;
  ViewList rows;
  // The second condition runs the loop once even for no bars, so an empty group still has one
  // strip's height. 45 bars give strips of 20, 20 and 5.
  for (std::size_t first = 0; first < bars.size() || first == 0; first += kBarsPerStrip) {
    const auto begin = bars.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = bars.begin() + static_cast<std::ptrdiff_t>(std::min(bars.size(), first + kBarsPerStrip));
    rows.push_back(View(Tile12Bars{{begin, end}, T::barHeight, moves}));
  }
  return VStack(HorizontalAlignment::leading, T::headerToBars, std::move(rows));
}

// The label of a general group is made transparent rather than left out, so its line still takes
// up room and the bars stay level with those of a labelled group beside it.
View barGroup(const Model::Group& group, bool moves, const Theme::Colors& c) {
  namespace T = Theme::Tile12;
  return VStack(HorizontalAlignment::leading, T::barsToLabel,
                {strips(group.bars, moves),
                 Text(group.label)
                     .font(Font::system(Theme::Tile06To14::groupLabel, FontWeight::medium))
                     .foregroundColor(c.tile06To14.groupLabelColor)
                     .lineLimit(1)
                     .fixedSize(true, false)
                     .opacity(group.type == CoreType::general ? 0 : 1)})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(tile12SpokenLoads(group.label, group.bars));
}

View footnote(const Theme::Colors& c) {
  namespace T = Theme::Tile12;
  return HStack(VerticalAlignment::center, T::footnoteSwatchGap,
                {RoundedRectangle(1).fill(c.tile12.peakColor).frame(FixedFrame{.width = T::peakLegendWidth, .height = T::peakMarkThickness}),
                 Text("Peak, last minute").font(Font::system(T::footnoteText)).foregroundColor(c.text3)})
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

}  // namespace

Tile12PeakMap tile12Peaks(const std::vector<CoreStats>& cores, const HistoryStore* history) {
  Tile12PeakMap peaks;
  if (!history) return peaks;
  for (const CoreStats& core : cores) {
    if (peaks.contains(core.index)) continue;
    peaks.emplace(core.index, history->peak(SeriesKey::coreLoad(core.index), 60));
  }
  return peaks;
}

Model Model::make(const MachineEntry& entry, const Tile12PeakMap& peaks) {
  const MetricsSnapshot* snapshot = liveSnapshotOf(entry);
  return groupsOf(snapshot ? snapshot->cpu : std::nullopt, entry.info.chip, entry.isOffline(), peaks);
}

Model Model::groupsOf(const std::optional<CPUStats>& cpu, const ChipProfile& chip, bool isOffline,
                    const Tile12PeakMap& peaks) {
  Model model;
  // A reading that lists no cores is treated like no reading here and falls through to the
  // placeholders.
  if (cpu && !cpu->cores.empty()) {
    for (const auto& [type, members] : coreGroups(cpu->cores)) {
      Group group{type, name(type).full(), {}};
      for (const CoreStats& core : members) {
        const double load = clampedLoad(core.load);
        group.bars.push_back({core.index, load, heatOfLoad(load), peakOf(peaks, core.index, load)});
      }
      model.groups.push_back(std::move(group));
    }
    return model;
  }
  for (const auto& [type, count] : coreTypeCounts(chip)) {
    Group group{type, name(type).full(), {}};
    // Placeholder ids restart at -1 in each group, so they are unique only within it. Zero load
    // and no peak leave just the empty track to see.
    for (std::int64_t i = 1; i <= count; ++i) group.bars.push_back({-i, 0, 0, std::nullopt});
    model.groups.push_back(std::move(group));
  }
  model.empty = Tile06To14Empty::choose(isOffline, cpu.has_value(), false, "No core data");
  return model;
}

// Zero bars are handled apart because the formula would give minus one gap. Three bars of 10 with
// gaps of 4 take 38.
double Tile12BarSpacing::widthOf(std::size_t bars) const {
  if (bars == 0) return 0;
  const double n = static_cast<double>(bars);
  return n * barWidth + (n - 1) * barGap;
}

std::vector<LiveLevelMark> Tile12Bars::marks(const std::vector<Model::Bar>& bars, double barHeight, ColorScheme scheme,
                                             const Tile12BarSpacing& spacing) {
  namespace T = Theme::Tile12;
  const Theme::Colors& c = Theme::colors(scheme);
  const double width = spacing.barWidth;
  // Thinner bars keep the corners in proportion; the peak tick overhangs them as it does the tile's.
  const double radius = T::barRadius * width / T::barWidth;
  const double peakWidth = width + 2 * T::peakMarkOverhang;
  std::vector<LiveLevelMark> tracks, fills, peaks;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Model::Bar& bar = bars[i];
    const double x = i * (width + spacing.barGap) + T::peakMarkOverhang;
    const std::string id = std::to_string(bar.id);
    // The id joins the kind of mark with the bar's id, so a mark keeps its identity from one
    // sample to the next even when other bars gain or lose a peak.
    tracks.push_back({"track " + id, Rect{{x, 1}, {width, barHeight}}, radius, c.trackCore, {}, {}});
    const double filled = barHeight * bar.load;
    fills.push_back({"fill " + id, Rect{{x, 1 + barHeight - filled}, {width, filled}}, radius, heatRamp(bar.heat), {}, {}});
    if (bar.peak) {
      // The mark starts one point above the level it stands for: at height 132 a peak of 0.5 gives
      // 66, while a fill of 0.5 starts at 67. A full peak gives 0, which is why tracks and fills
      // are set one point down.
      const double y = 1 + barHeight - barHeight * *bar.peak - 1;
      peaks.push_back({"peak " + id, Rect{{x - T::peakMarkOverhang, y}, {peakWidth, T::peakMarkThickness}}, 1,
                       c.tile12.peakColor, {}, {}});
    }
  }
  tracks.insert(tracks.end(), fills.begin(), fills.end());
  tracks.insert(tracks.end(), peaks.begin(), peaks.end());
  return tracks;
}

View Tile12Bars::body(BodyContext& cx) const {
  namespace T = Theme::Tile12;
  const double overhang = T::peakMarkOverhang;
  // The frame is larger than the bars to hold the peak marks' overhang and a point above and
  // below. The negative padding takes the same amounts back, so the strip is laid out as if it
  // were just the bars.
  return View(LiveLevel{marks(bars, barHeight, cx.environment().colorScheme, spacing), moves, LiveLevelPace::flowing, false})
      .frame(FixedFrame{.width = spacing.widthOf(bars.size()) + 2 * overhang, .height = barHeight + 2})
      .padding(EdgeInsets{-1, -overhang, -1, -overhang});
}

std::string tile12SpokenLoads(const std::string& label, const std::vector<Model::Bar>& bars) {
  std::string spoken = label + ": ";
  for (std::size_t i = 0; i < bars.size(); ++i) spoken += (i ? ", " : "") + percentNumber(bars[i].load);
  return spoken + " percent";
}

View Tile12PerCoreBars::body(BodyContext& cx) const {
  namespace T = Theme::Tile12;
  const Theme::Colors& c = Theme::colors(cx.environment());
  const bool live = cx.environment().get<ChartsLiveKey>();
  const Tile12PeakMap peaks = tile12Peaks(coresOf(liveSnapshotOf(entry)), live ? history.get() : nullptr);
  const Model model = Model::make(entry, peaks);
  const bool moves = liveLevelMoves(cx.environment(), entry);
  ViewList groups;
  for (const Model::Group& group : model.groups) groups.push_back(barGroup(group, moves, c).id(ViewId(static_cast<int>(group.type))));
  // Groups side by side when they fit, else one above the other.
  View row = ViewThatFits(FitAxes::horizontal, {HStack(VerticalAlignment::bottom, T::groupGap, groups),
                                                VStack(HorizontalAlignment::leading, T::groupGap, groups)});
  // With no groups the row has no height of its own, so this keeps room for the note.
  if (model.groups.empty()) row = row.frame(FlexibleFrame{.minHeight = T::barHeight});
  // Hiding comes before the overlay, so the placeholders' zeros are not spoken as loads while the
  // note stays outside the hidden part.
  if (model.empty) row = row.accessibilityHidden().overlay(Tile06To14EmptyNote{*model.empty});
  return coreTileWell(VStack(HorizontalAlignment::leading, T::barsToFootnote,
                {VStack(HorizontalAlignment::leading, T::headerToBars,
                        {View(ChartHeader{name(StatKind::coreLoads).full(), "cpu", "Now", labels}), row}),
                 footnote(c)}),
                      Theme::Spacing::chartWellPadding, cx.environment().colorScheme);
}

}  // namespace vorbel
