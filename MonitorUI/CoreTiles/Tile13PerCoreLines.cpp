/*
 * Draws a grid of cells, one per core, each with a number, a load and a sliding chart. The tile
 * settles which core groups to show, lays them out and fetches their series; the grid then
 * measures its width, derives a stretch and one reading per cell, and hands all of it to a view
 * that stacks the layers. Cell backgrounds, core numbers and baselines go into a still canvas, the
 * lines into a sliding one. Loads are separate views while numbers roll, and part of the still
 * canvas otherwise. Readings are matched to cells by position, so both lists must keep the same
 * order.
 */
#include "MonitorUI/CoreTiles/Tile13PerCoreLines.h"

#include "MonitorUI/Charts/ChartGradients.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/NumberRollView.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/Controls/SteadyReadout.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimeline.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <cmath>

namespace vorbel {
namespace {

using Model = Tile13PerCoreLinesModel;
using Reading = Model::Reading;

// Holds what the still drawing depends on besides the colour scheme. The loads are left out while
// they are drawn as live views, so the key stays equal from second to second as long as the layout
// and the width do.
struct StillKey {
  Model layout;
  double stretch = 1;
  std::optional<std::vector<Reading>> loads;
  bool operator==(const StillKey&) const = default;
};

// A reading without heat has no colour on the ramp and takes the off colour.
Color faceColor(const Reading& reading, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  return reading.heat ? numberColor(*reading.heat, c.text1, scheme) : c.off;
}

// The warm or hot symbol of a reading, trailing in the room kept for it on a cell's text line.
View stateGlyph(const Reading& reading, ColorScheme scheme) {
  // A symbol is returned only when the reading has heat, so heat can be read below without a check
  // of its own.
  const std::optional<std::string> symbol = reading.stateSymbol();
  View glyph = symbol ? SymbolSource::image(*symbol)
                            .font(Font::system(Theme::Tile13::stateGlyph, FontWeight::semibold))
                            .foregroundStyle(StateStyle::of(heatLevelAtPosition(*reading.heat), scheme).color)
                      : View();
  // The frame has the same size with or without a symbol, so the number beside it does not shift
  // when one appears.
  return glyph.frame(FixedFrame{.width = Theme::Tile13::stateGlyph + Theme::Tile13::stateGlyphGap,
                                .height = Theme::Tile13::cellTextLine, .alignment = Alignment::trailing()});
}

// Only horizontal measures are stretched, the left inset included. At a stretch of 1.5 a cell at x
// 88 has its chart start at 141 and run 102 wide, still 26 high.
Rect chartRect(const Model::Placed& p, double stretch) {
  return {{stretch * (p.origin.x + 6), p.origin.y + 22}, {stretch * Model::chartWidth, Model::chartHeight}};
}

void drawStill(GraphicsContext& g, const StillKey& key, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  const double s = key.stretch;
  for (std::size_t i = 0; i < key.layout.placed.size(); ++i) {
    const Model::Placed& p = key.layout.placed[i];
    const Rect cell{{s * p.origin.x, p.origin.y}, {s * Model::cellWidth, Model::cellHeight}};
    Path background;
    background.addRoundedRect(cell, Theme::Tile13::cellRadius);
    g.fill(background, c.tile13.cellBackground);
    g.draw(Text(std::to_string(p.cell.number)).font(Font::system(Theme::Tile13::cellText)).monospacedDigit().foregroundColor(c.tile13.coreNumber),
           {cell.minX() + 6, cell.minY() + 13}, UnitPoint::leading());
    // Loads are absent while live views show them. The index check covers a list shorter than the
    // layout.
    if (key.loads && i < key.loads->size()) {
      const Reading& r = (*key.loads)[i];
      // A reading can have heat from an earlier second but no load now. Its missing number is then
      // drawn in the off colour, not in the colour of the old heat.
      const Color color = r.load && r.heat ? faceColor(r, scheme) : c.off;
      // The number ends 19 points before the cell's right edge to leave room for the state symbol,
      // which a view above this canvas draws.
      g.draw(Text(StatFormat::percent(r.load)).font(Font::system(Theme::Tile13::cellText, FontWeight::semibold)).monospacedDigit().foregroundColor(color),
             {cell.maxX() - 19, cell.minY() + 13}, UnitPoint::trailing());
    }
    const Rect chart = chartRect(p, s);
    Path baseline;
    // A stroke is centred on its path, so the path is raised half a point from the chart's bottom
    // edge.
    baseline.moveTo({chart.minX(), chart.maxY() - 0.5});
    baseline.addLine({chart.maxX(), chart.maxY() - 0.5});
    g.stroke(baseline, c.tile13.baseline, Theme::Tile13::baselineWidth);
  }
  for (const Model::GroupLabel& label : key.layout.labels) {
    g.draw(Text(label.text).font(Font::system(Theme::Tile13::groupLabel, FontWeight::medium)).foregroundColor(c.text3Mid),
           {0, label.y + 7.5}, UnitPoint::leading());
  }
}

void drawLines(GraphicsContext& g, const Model& layout, const Tile13Series& series, const std::vector<Reading>& readings,
               double stretch, const LiveSlideFrame& frame) {
  const Theme::Colors& c = Theme::colors(g.environment());
  for (std::size_t i = 0; i < layout.placed.size(); ++i) {
    const Rect chart = chartRect(layout.placed[i], stretch);
    const auto found = series.find(layout.placed[i].cell.core);
    // A core without a series gets an empty graph, so its cell keeps the baseline but shows no
    // line.
    const Model::Graph graph(found == series.end() ? CoreSeconds{} : found->second, stretch);
    const bool hasHeat = i < readings.size() && readings[i].heat;
    // Each cell is drawn in a layer of its own so that its clip and shift do not carry over to the
    // next cell.
    g.drawLayer([&](GraphicsContext& cell) {
      // The clip is set before the shift, so it is in grid coordinates. Its left edge stays at the
      // chart while its right edge moves with the slide, by as much as the line does, so the
      // line's newest end stays on that edge.
      cell.clip(Path(Rect{chart.origin, {chart.size.width + frame.origin.x, chart.size.height}}));
      cell.translateBy(chart.minX() + frame.origin.x, chart.minY());
      // The gradients span the full chart height rather than the path's own, so a given height has
      // the same colour in every cell, however low or high its line runs.
      const Point bottom{0, Model::chartHeight}, top{0, 0};
      if (hasHeat) {
        cell.fill(graph.area, Shading::linearGradient(heatAreaGradient(), bottom, top));
        cell.stroke(graph.line, Shading::linearGradient(heatLineGradient(), bottom, top),
                    StrokeStyle{.lineWidth = Theme::Tile13::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
      } else {
        cell.fill(graph.area, c.off.withOpacity(Theme::Tile13::fillOpacity));
        cell.stroke(graph.line, c.off, StrokeStyle{.lineWidth = Theme::Tile13::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
      }
    });
  }
}

// The grid once its width is known. There must be one reading per placed cell, in the same order,
// since the body indexes readings without checking their count.
struct Tile13StretchedGrid {
  Model layout;
  Tile13Series series;
  LiveChartMachine machine;
  double stretch = 1;
  std::vector<Reading> readings;
  bool operator==(const Tile13StretchedGrid&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace

std::string Tile13Grid::spokenCore(int number, const Reading& reading) {
  std::string spoken = "core " + std::to_string(number) + " " + StatFormat::percent(reading.load);
  return spoken + spokenHeatSuffix(reading.heat);
}

// Shows the number the steady readout allows, which may lag behind the newest reading. The reading
// last drawn is kept in state beside it, so that colour and symbol can lag together with the
// number.
View Tile13Load::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const ColorScheme scheme = env.colorScheme;
  State<SteadyReadout> steady = cx.state(SteadyReadout{});
  State<std::optional<Reading>> shownReading = cx.state(std::optional<Reading>{});
  const Clock& clock = *env.get<ContinuousClockKey>();
  const Instant now = env.get<SampleBeatKey>().value_or(clock.now());
  const ValueTextContent fresh = ValueTextContent::from(StatFormat::percentText(reading.load));
  const ValueTextContent displayed = steady->shownContent(fresh, now);
  // While an older number is held, the reading it came from is drawn: if 40% is still shown when
  // 90% arrives, the colour stays that of the 40%. The first build has nothing stored and uses the
  // new reading.
  const Reading drawn = displayed == fresh || !*shownReading ? reading : **shownReading;
  const Color color = faceColor(drawn, scheme);
  const Font font = Font::system(Theme::Tile13::cellText, FontWeight::semibold);
  // The label gets no unit, because the unit is added below as plain text next to the rolling
  // digits.
  ValueTextLabel label{.content = {displayed.number, std::nullopt, displayed.isMissing}, .numberSize = Theme::Tile13::cellText,
                       .numberWeight = FontWeight::semibold, .unitSize = Theme::Tile13::cellText,
                       .unitWeight = FontWeight::semibold, .color = color, .unitGap = 0, .tracking = 0,
                       .missingColor = Theme::colors(scheme).off, .colorScheme = ColorScheme::dark};
  // A hidden "100" reserves the width of the widest percentage, so the layout does not move as the
  // digits roll over it.
  ViewList parts{Text("100").font(font).monospacedDigit().lineLimit(1).fixedSize().hidden().overlay(NumberRollHost(label, true))};
  if (displayed.unit) parts.push_back(Text(*displayed.unit).font(font).foregroundColor(color));
  parts.push_back(stateGlyph(drawn, scheme));
  View face = HStack(VerticalAlignment::center, 0, std::move(parts))
                  .onChange<ValueTextContent>(displayed, [steady, fresh, now](const ValueTextContent&, const ValueTextContent&) {
                    steady.modify([&](SteadyReadout& r) { r.update(fresh, now); });
                  }, true)
                  .onChange<Reading>(drawn, [shownReading, drawn](const Reading&, const Reading&) { shownReading.set(drawn); }, true);
  return steadyReadoutTask(face, steady, fresh, clock);
}

View Tile13StretchedGrid::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const bool chartsLive = env.get<ChartsLiveKey>();
  // Rolling numbers need both settings, while the charts' slide depends on the first alone. Charts
  // can therefore slide while the numbers are part of the still drawing.
  const bool live = chartsLive && env.get<NumbersRollKey>();
  const ColorScheme scheme = env.colorScheme;
  const StillKey key{layout, stretch, live ? std::nullopt : std::optional(readings)};
  // The first series gives the slot count for the whole grid, so all cores' series are expected to
  // have the same length.
  const int slots = series.empty() ? 0 : static_cast<int>(series.begin()->second.size());
  // The slide moves by one second's step, 68 / 58 or about 1.17 points, times the stretch. That is
  // the spacing the graph uses for 60 values, so a changed series length would need a changed
  // step.
  ViewList layers{View(StillCanvas<StillKey>{key, [key, scheme](GraphicsContext& g, Size) { drawStill(g, key, scheme); }}),
                  View(LiveSlide(chartsLive ? machine.liveAt : std::nullopt, slots, 0, 0, Model::secondStep * stretch, false,
                                 [layout = layout, series = series, readings = readings, stretch = stretch](const LiveSlideFrame& frame) {
                                   return Canvas([=](GraphicsContext& g, Size) { drawLines(g, layout, series, readings, stretch, frame); });
                                 }))};
  // Live readings are views of their own; still ones draw only their symbols here, their
  // numbers being in the still drawing.
  for (std::size_t i = 0; i < layout.placed.size(); ++i) {
    const Model::Placed& p = layout.placed[i];
    if (!live) {
      if (readings[i].stateSymbol()) {
        layers.push_back(stateGlyph(readings[i], scheme)
                             .offset(stretch * (p.origin.x + Model::cellWidth) - 6 - Theme::Tile13::stateGlyph - Theme::Tile13::stateGlyphGap,
                                     p.origin.y + 6));
      }
      continue;
    }
    // The view starts 6 points into the cell and ends 6 before its right edge: at a stretch of 2
    // the first cell's runs from 6 to 154 of 160. Its id is the core's index, which ties the held
    // number to the core rather than to the position.
    layers.push_back(View(Tile13Load{readings[i]})
                         .frame(FixedFrame{.width = stretch * Model::cellWidth - 12, .height = Theme::Tile13::cellTextLine,
                                           .alignment = Alignment::trailing()})
                         .offset(stretch * p.origin.x + 6, p.origin.y + 6)
                         .id(ViewId(p.cell.core)));
  }
  std::string spoken = "Load per core, last minute";
  for (std::size_t i = 0; i < layout.placed.size(); ++i) spoken += ", " + Tile13Grid::spokenCore(layout.placed[i].cell.number, readings[i]);
  return ZStack(Alignment::topLeading(), std::move(layers))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spoken);
}

View Tile13Grid::body() const {
  return GeometryReader([layout = layout, series = series, machine = machine](const GeometryProxy& proxy) {
           // A width below 520, or one that gives no finite quotient, falls back to 1, so the grid
           // is never squeezed. A width of 780 gives 1.5.
           const double quotient = proxy.size.width / Model::gridWidth;
           const double stretch = std::isfinite(quotient) && quotient > 1 ? quotient : 1;
           std::vector<Reading> readings;
           // Readings are added in placement order, with an empty one for a core that has no
           // series, so that positions match the layout.
           for (const Model::Placed& p : layout.placed) {
             const auto found = series.find(p.cell.core);
             readings.emplace_back(found == series.end() ? CoreSeconds{} : found->second);
           }
           return View(Tile13StretchedGrid{layout, series, machine, stretch, readings});
         })
      // The ideal height is what the reader gets where no height is proposed (a scrolling column).
      .frame(FlexibleFrame{.minWidth = Model::gridWidth, .maxWidth = kInfinity, .minHeight = layout.height,
                           .idealHeight = layout.height, .maxHeight = layout.height});
}

}  // namespace vorbel

namespace vorbel {

// A missing machine, snapshot or CPU reading each lead to an empty core list, from which the
// groups are then built.
Tile13PerCoreLines::Tile13PerCoreLines(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
    : machineID(entry ? std::optional(entry->info.id.rawValue) : std::nullopt),
      groups(Tile11CoreGroup::groups(entry && entry->snapshot && entry->snapshot->cpu ? entry->snapshot->cpu->cores
                                                                                      : std::vector<CoreStats>{})),
      machine(LiveChartMachine::of(entry)),
      history(std::move(history)) {}

View Tile13PerCoreLines::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  State<Tile11CoreGroup::Memory> remembered = cx.state(Tile11CoreGroup::Memory{});
  const Model layout(Tile11CoreGroup::shown(groups, machineID, *remembered));
  // The header is made transparent instead of removed, so the content below keeps its place.
  View header = View(ChartHeader{"Core load, each core", symbolName(StatKind::cpuLoad), window, LabelMode::both}).opacity(machine.shown ? 1 : 0);
  View content = layout.placed.empty()
                     ? View(Text("No core data").font(Font::system(12, FontWeight::medium)).foregroundColor(c.text3Mid))
                     : View(Tile13Grid{layout, tile13Series(layout.placed, env.get<ChartsLiveKey>() ? history.get() : nullptr), machine});
  // Memory pairs the groups with the machine they belong to. It is updated in the change handler,
  // from the memory held before, and not while the body is being built.
  const Tile11CoreGroup::Memory seen{machineID, groups};
  return coreTileWell(VStack(HorizontalAlignment::leading, 10, {header, content}),
                      size.wellPadding(), cx.environment().colorScheme)
      .onChange(seen, [remembered, seen] { remembered.set(remembered->remember(seen)); }, true);
}

}  // namespace vorbel
