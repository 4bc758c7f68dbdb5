/*
 * Lays out the cores widget and fits its bars to the width available. The body waits for the
 * measured width, then the fitting step picks how many neighbouring cores share a bar and how
 * thick the bars are, and the columns are drawn from that result. Thinner bars are tried before
 * any cores are merged, so each core keeps its own bar for as long as the narrowest spacing
 * allows.
 */
#include "MonitorUI/Widgets/CoresWidgetView.h"

#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorbel {

namespace {

namespace T = Theme::CoresWidget;
using CoreGroup = Tile12PerCoreBarsModel::Group;
using Bar = Tile12PerCoreBarsModel::Bar;

// Rounds up, so leftover cores still get a bar: 10 cores at 4 per bar need 3 bars.
std::size_t barCount(std::size_t cores, std::size_t coresPerBar) { return (cores + coresPerBar - 1) / coresPerBar; }

double rowWidth(const std::vector<CoreGroup>& groups, std::size_t coresPerBar, const Tile12BarSpacing& spacing) {
  double width = 0;
  for (const CoreGroup& group : groups) width += spacing.widthOf(barCount(group.bars.size(), coresPerBar));
  // The count is unsigned, so without this test an empty list would wrap around to a huge number
  // of gaps.
  if (groups.size() > 1) width += T::groupGap * static_cast<double>(groups.size() - 1);
  return width;
}

// The tiles' own measures, then half a point thinner at each step down to the narrowest bar,
// the gap keeping its share of the bar. Half points stay on the pixel grid at twice the scale.
std::vector<Tile12BarSpacing> spacingsWidestFirst() {
  const Tile12BarSpacing widest;
  std::vector<Tile12BarSpacing> spacings;
  // Both ends are included, and the narrowest entry comes last. The fitting step relies on that
  // order and on the list not being empty, so the narrowest bar must not exceed the widest.
  for (double bar = widest.barWidth; bar >= T::narrowestBar; bar -= 0.5) {
    // Doubling, rounding and halving snaps the gap to half points. If the widest bar were 11 with
    // a gap of 4, a bar of 8.5 would give 3.09, which becomes 3.
    const double gap = std::round(bar * widest.barGap / widest.barWidth * 2) / 2;
    spacings.push_back({bar, std::max(gap, T::narrowestGap)});
  }
  return spacings;
}

// One bar for a run of neighbouring cores, at their mean load (the widget's bars carry no peaks).
Bar sharedBar(std::vector<Bar>::const_iterator first, std::vector<Bar>::const_iterator last) {
  // The run must hold at least one bar, because its length is the divisor below.
  double total = 0;
  for (auto bar = first; bar != last; ++bar) total += bar->load;
  const double load = total / static_cast<double>(last - first);
  // The first core's id stands for the whole run, and the heat is worked out afresh from the mean
  // load.
  return {first->id, load, heatOfLoad(load), std::nullopt};
}

std::vector<CoreGroup> sharedBars(const std::vector<CoreGroup>& groups, std::size_t coresPerBar) {
  std::vector<CoreGroup> shared;
  for (const CoreGroup& group : groups) {
    CoreGroup merged{group.type, group.label, {}};
    for (std::size_t first = 0; first < group.bars.size(); first += coresPerBar) {
      const auto begin = group.bars.begin() + static_cast<std::ptrdiff_t>(first);
      // The last run may be shorter: 10 cores at 4 per bar give runs of 4, 4 and 2, and the last
      // is averaged over its own 2 cores.
      merged.bars.push_back(sharedBar(begin, begin + static_cast<std::ptrdiff_t>(std::min(coresPerBar, group.bars.size() - first))));
    }
    shared.push_back(std::move(merged));
  }
  return shared;
}

View smallText(const std::string& text, Color color) {
  return Text(text).font(Font::system(11, FontWeight::medium)).foregroundColor(color).lineLimit(1);
}

View trailingItem(const CoresWidgetModel& m, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  if (m.notLive && m.notLive->word) return widgetStateSymbolAndWord(*m.notLive, false, scheme);
  return smallText(T::title(), c.text3);
}

View column(const CoresWidgetModel& m, const CoreGroup& group, const Tile12BarSpacing& spacing, const Theme::Colors& c) {
  // The general type's label is made invisible instead of being left out, so its line keeps its
  // height and the hour lines of all columns stay level.
  return VStack(HorizontalAlignment::leading, T::barsToLabel,
                {Tile12Bars{group.bars, T::barHeight, false, spacing},
                 VStack(HorizontalAlignment::leading, 0,
                        {smallText(group.label, c.tile06To14.groupLabelColor).opacity(group.type == CoreType::general ? 0 : 1),
                         smallText(m.hourLine(group.type), c.text3)})});
}

View content(const CoresWidgetModel& m, ColorScheme scheme, double width) {
  const Theme::Colors& c = Theme::colors(scheme);
  const CoresWidgetBars bars = CoresWidgetBars::fitting(m.groups, width);
  // The core type serves as each column's identity, so a type should appear in one group only.
  View groups = HStack(VerticalAlignment::top, T::groupGap,
                       {ForEach(bars.groups, [](const auto& g) { return static_cast<int>(g.type); },
                                [&](const auto& g) { return column(m, g, bars.spacing, c); })});
  // The children are hidden from accessibility and replaced by one spoken text. That text comes
  // from the model's own groups, so it still covers every core when bars are shared.
  return VStack(HorizontalAlignment::leading, 0,
                {widgetHeader(m.status, m.machineName, m.asOfText, scheme, trailingItem(m, scheme)), Spacer(T::headerToBars),
                 groups, Spacer(0)})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(m.spoken());
}

}  // namespace

CoresWidgetBars CoresWidgetBars::fitting(const std::vector<CoreGroup>& groups, double width) {
  const std::vector<Tile12BarSpacing> spacings = spacingsWidestFirst();
  // Starting at 1 keeps an empty list, or groups without bars, at one core per bar.
  std::size_t largestGroup = 1;
  for (const CoreGroup& group : groups) largestGroup = std::max(largestGroup, group.bars.size());
  // The loop below tests with the narrowest spacing and stops at the first count that fits, or
  // once the largest group is down to a single bar. Groups of 12 and 4 cores at 3 per bar, for
  // example, take 4 and 2 bars.
  std::size_t coresPerBar = 1;
  while (coresPerBar < largestGroup && rowWidth(groups, coresPerBar, spacings.back()) > width) ++coresPerBar;
  // The list runs from wide to narrow, so the first match is the widest that fits. Without a match
  // the narrowest is used, and the row may then exceed the width.
  const auto fits = std::find_if(spacings.begin(), spacings.end(),
                                 [&](const Tile12BarSpacing& s) { return rowWidth(groups, coresPerBar, s) <= width; });
  return {coresPerBar == 1 ? groups : sharedBars(groups, coresPerBar), fits == spacings.end() ? spacings.back() : *fits,
          coresPerBar};
}

// The groups already hold the merged bars, so they are counted one by one; dividing by the cores
// per bar again would come out too narrow.
double CoresWidgetBars::width() const { return rowWidth(groups, 1, spacing); }

View CoresWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  // The bars are fitted to the width the widget gives them.
  return GeometryReader(std::pair{model, scheme}, [m = model, scheme](const GeometryProxy& proxy) {
    // The closure works on its own copy of the model, so it does not depend on this view still
    // existing when it runs.
    return content(m, scheme, proxy.size.width);
  });
}

}  // namespace vorbel
