/*
 * Draws each core's load over the last five minutes as a sliding heatmap, with a header above it
 * and a colour legend below. The timeline picks the core rows and hands the heatmap two things: a
 * shape that fixes rows, labels and height without reading history, and a model whose cells are
 * made only when the plot's first picture asks for them. While the plot slides, a canvas draws the
 * finished columns and separate layers draw the newest one; at rest one canvas draws them all. The
 * rows last seen for a machine stand in when a sample carries no cores.
 */
#include "MonitorUI/CoreTiles/Tile11CoreTimeline.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"
#include "MonitorUI/CoreTiles/Tile11NewestColumn.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Board/LoadThresholds.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <array>
#include <cmath>
#include <memory>
#include <set>

namespace vorbel {
namespace {

using Model = Tile11CoreTimelineModel;

constexpr double kPlotUnits = 420;  // 60 columns of 7 units
// One second's part of a column: 7 units over 5 seconds. It has to follow the model's column
// pitch, because the model moves its cells by the same 1.4 units with each second of phase.
constexpr double kSecondUnits = 1.4;

// What the labels' positions depend on. The drawing closure keeps its own copy, so it needs
// neither the model nor the caller's variables later.
struct LabelsKey {
  std::vector<Model::Label> labels;
  std::vector<double> tops;
  double rowScale = 1;
  bool operator==(const LabelsKey&) const = default;
};

double rowScaleOf(const DetailChartSize& size) { return Theme::Tile11::rowScale(size.percent()); }

View labelCanvas(const Model& model, double rowScale, Color color) {
  LabelsKey key{model.labels, model.labelTops, rowScale};
  return StillCanvas<LabelsKey>{key, [key, color](GraphicsContext& g, Size) {
                                  // Origin 0 and stretch 1: labels neither slide nor widen with
                                  // the plot, and only their y follows the row scale.
                                  const Tile11Placement place{0, 1, key.rowScale, key.tops};
                                  for (const Model::Label& label : key.labels) {
                                    if (label.text.empty()) continue;
                                    // The anchor is the middle of the text's leading edge, so 7.5
                                    // points below the band's top is where the text is centred.
                                    g.draw(Text(label.text)
                                               .font(Font::system(Theme::Tile11::labelText, FontWeight::medium))
                                               .foregroundColor(color),
                                           {0, place.placedY(label.y) + 7.5}, UnitPoint::leading());
                                  }
                                }};
}

// The cells of the plot as drawn.
struct CellsKey {
  std::vector<Model::Cell> cells;
  Tile11Placement place;
  bool operator==(const CellsKey&) const = default;
};

// Only the cells that changed, when the same cells stand in the same places (within a column's
// five seconds its oldest cells fade and its newest darken; a new column moves them all).
std::optional<Rect> cellsChange(const CellsKey& before, const CellsKey& now, Size) {
  // With another placement or another number of cells, cell i before and cell i now need not be
  // the same cell, so no partial area can be given.
  if (before.place != now.place || before.cells.size() != now.cells.size()) return std::nullopt;
  std::optional<Rect> part;
  for (std::size_t i = 0; i < now.cells.size(); ++i) {
    const Model::Cell &was = before.cells[i], &is = now.cells[i];
    if (was == is) continue;
    // A cell that grew or shrank also rules out a partial area. Past this line both rects are
    // equal, so placing the new one covers the old drawing too.
    if (was.rect != is.rect) return std::nullopt;
    const Rect placed = now.place.place(is.rect).insetBy(-2, -2);  // with the pixel the cell snaps to
    part = part ? part->unionWith(placed) : placed;
  }
  // An empty rect means that nothing changed, unlike the missing value above, which means that no
  // partial area is known.
  return part.value_or(Rect{});
}

View cellsCanvas(CellsKey key) {
  return Canvas(key, [key](GraphicsContext& g, Size) { Tile11Heatmap::drawCells(g, key.cells, key.place); },
                CanvasChange<CellsKey>(cellsChange));
}

// The model is shared by the closures, not copied into each: the reader runs at every placement
// and the slide at every picture. The model is made at the first picture.
View plot(std::shared_ptr<const Tile11ModelOnDemand> shared, std::optional<Instant> slidesAt, double rowScale) {
  return GeometryReader([shared, slidesAt, rowScale](const GeometryProxy& proxy) {
    const double quotient = proxy.size.width / kPlotUnits;
    // A width of 630 gives 1.5, so a column takes 10.5 points and a second 2.1. Widths up to 420,
    // zero and non-finite ones give 1.
    const double stretch = proxy.size.width > 0 && std::isfinite(quotient) && quotient > 1 ? quotient : 1;
    return View(LiveSlide(slidesAt, 60, 0, 0, kSecondUnits * stretch, false,
                          [shared, slidesAt, rowScale, stretch](const LiveSlideFrame& frame) {
                            const Model& m = shared->get();
                            const Tile11Placement place{frame.origin.x, stretch, rowScale, m.labelTops};
                            const bool sliding = frame.origin.x > 0;
                            // The finished cells leave out the newest column, which the layers
                            // above them then draw. At rest the full list is used and no layers
                            // are added, so the column is drawn once either way.
                            ViewList layers{cellsCanvas({sliding ? m.finished : m.cells, place})};
                            if (sliding) layers.push_back(Tile11NewestColumn{m.newest, place, slidesAt});
                            return ZStack(std::move(layers));
                          }));
  });
}

}  // namespace

// Rounded to whole points. One labelled group of 8 cores is 21 + 8 * 7 = 77 units high; at a row
// scale of 1.5 the band keeps its 21 points and the rows take 84, which makes 105.
double Tile11Heatmap::height(const Model& model, double rowScale) {
  const Tile11Placement place{0, 1, rowScale, model.labelTops};
  return std::round(place.placedY(model.height));
}

void Tile11Heatmap::drawCells(GraphicsContext& g, const std::vector<Model::Cell>& cells, const Tile11Placement& place) {
  const double displayScale = g.environment().displayScale;
  // Only the cells in the part being drawn: a repaint of a few columns does not fill all of them.
  const std::optional<Rect> drawn = g.drawnBounds();
  // One path per heat step, so a picture needs at most 101 fills however many cells it has. The
  // model clamps colorStep to 0...100, which keeps this index in range.
  std::array<Path, 101> paths;
  for (const Model::Cell& cell : cells) {
    const Rect placed = place.placeCell(cell.rect, displayScale);
    // Grown by a point on each side, so that a cell just touching the edge of the drawn part is
    // still filled.
    if (drawn && !placed.insetBy(-1, -1).intersects(*drawn)) continue;
    paths[cell.colorStep].addRoundedRect(placed, Theme::Tile11::cellRadius);
  }
  const auto& palette = Model::heatPalette();
  for (int step = 0; step <= 100; ++step) {
    if (!paths[step].isEmpty()) g.fill(paths[step], palette[step]);
  }
}

View Tile11Heatmap::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  if (shape.rowCount == 0) {
    return Text("No core data").font(Font::system(Theme::Tile11::labelText, FontWeight::medium)).foregroundColor(c.text3Mid);
  }
  const double rowScale = rowScaleOf(cx.environment().get<DetailChartSizeKey>());
  const bool slides = GraphMotion::isOn() && cx.environment().get<ChartsLiveKey>();
  // Labels, frame and spoken text use the shape alone. Its height equals the full model's, since
  // both are built from the same groups and loads do not affect the height.
  return ZStack(Alignment::topLeading(), {labelCanvas(shape, rowScale, c.text3Mid),
                                          plot(model, slides ? machine.liveAt : std::nullopt, rowScale).clipped()})
      .frame(FlexibleFrame{.minWidth = kPlotUnits, .maxWidth = kInfinity})
      .frame(FixedFrame{.height = height(shape, rowScale)})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel("Load per core, " + std::to_string(shape.rowCount) + " cores, last 5 min");
}

// Stops at every tenth plus the two load thresholds, so the bar has the exact colour at a
// threshold instead of a blend of its neighbours. The set sorts them and drops a threshold equal
// to a tenth. Colours come from load through the same two functions as the cells'.
const std::vector<GradientStop>& Tile11Legend::stops() {
  static const std::vector<GradientStop> stops = [] {
    std::set<double> locations{LoadThresholds::cpuAndGPU.warmAt, LoadThresholds::cpuAndGPU.hotAt};
    for (int i = 0; i <= 10; ++i) locations.insert(i / 10.0);
    std::vector<GradientStop> out;
    for (double l : locations) out.push_back({heatRamp(heatOfLoad(l)), l});
    return out;
  }();
  return stops;
}

View Tile11Legend::body(BodyContext& cx) const {
  namespace T = Theme::Tile11;
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(cx.environment());
  const auto text = [](const char* s) { return Text(s); };
  View bar = Capsule(RoundedCornerStyle::continuous)
                 .fill(LinearGradient{{stops()}, UnitPoint::leading(), UnitPoint::trailing()})
                 .frame(FixedFrame{.width = T::legendBarWidth, .height = T::legendBarHeight});
  return HStack(VerticalAlignment::center, size.space(T::legendItemGap),
                {text("5 min ago"),
                 HStack(VerticalAlignment::center, T::legendBarGap, {text("0%"), bar, text("100%")})
                     .frame(FlexibleFrame{.maxWidth = kInfinity}),
                 text("now")})
      .font(Font::system(size.text(12), FontWeight::medium))
      .foregroundStyle(c.text3Low)
      .lineLimit(1)
      .frame(FlexibleFrame{.minWidth = T::legendWidth, .maxWidth = kInfinity})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel("Taller, warmer cells are busier. From 5 min ago to now");
}

// Cores stay empty when the entry, its snapshot or its CPU part is missing; the body then falls
// back to the remembered rows.
Tile11CoreTimeline::Tile11CoreTimeline(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
    : machineID(entry ? std::optional(entry->info.id.rawValue) : std::nullopt),
      cores(entry && entry->snapshot && entry->snapshot->cpu ? entry->snapshot->cpu->cores : std::vector<CoreStats>{}),
      machine(LiveChartMachine::of(entry)),
      history(std::move(history)) {}

View Tile11CoreTimeline::body(BodyContext& cx) const {
  namespace T = Theme::Tile11;
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const bool chartsLive = cx.environment().get<ChartsLiveKey>();
  State<Tile11CoreGroup::Memory> remembered = cx.state(Tile11CoreGroup::Memory{});
  const std::vector<Tile11CoreGroup> fresh = Tile11CoreGroup::groups(cores);
  // If machine A's rows are remembered and B's first sample has no cores, B gets no rows rather
  // than A's.
  const std::vector<Tile11CoreGroup> shown = Tile11CoreGroup::shown(fresh, machineID, *remembered);
  std::shared_ptr<const HistoryStore> store = chartsLive ? history : nullptr;
  // Captures the rows and the store by value, because it runs after this body has returned. The
  // newest time starts empty in each run: the first core's read sets it, and the phase is then
  // taken from it.
  auto model = std::make_shared<const Tile11ModelOnDemand>([shown, store] {
    std::optional<WallTime> newest;
    return Model::make(shown, [&newest] { return CoreTimelineSeconds::phase(newest); },
                       [&](std::int64_t core) { return CoreTimelineSeconds::coreValues(core, store.get(), newest); });
  });
  // Hidden by opacity rather than left out, so it keeps its place and the heatmap below does not
  // move.
  View header = View(ChartHeader{"Core load, all cores", symbolName(StatKind::cpuLoad), "5 min", LabelMode::both}).opacity(machine.shown ? 1 : 0);
  // Holds the fresh groups, not the shown ones: a sample without cores then has empty groups, and
  // remember keeps the stored rows.
  const Tile11CoreGroup::Memory seen{machineID, fresh};
  return coreTileWell(VStack(HorizontalAlignment::leading, size.space(T::legendGap),
                {VStack(HorizontalAlignment::leading, size.space(T::headerGap), {header, View(Tile11Heatmap{Model::shape(shown), std::move(model), machine})}),
                 View(Tile11Legend{})}),
                      size.wellPadding(), cx.environment().colorScheme)
      .onChange(seen, [remembered, seen] { remembered.set(remembered->remember(seen)); }, true);
}

}  // namespace vorbel
