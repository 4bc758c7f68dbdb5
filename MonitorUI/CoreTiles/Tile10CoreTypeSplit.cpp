/*
 * Draws the last 300 seconds of CPU load split by core type as stacked bands beside a legend of
 * current percentages, or a note when there are fewer than two kinds. The body picks the kinds,
 * reads one history series per kind and hands them with the live cores to Model::make, which adds
 * them into running totals. The chart gives that model to a sliding view, which draws through
 * drawBands and holds keptStrip's account of the same samples. Both must get the same model and
 * newest second, or hatch and samples no longer match.
 */
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/WallTime.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>
#include <utility>

namespace vorbel {
namespace {

using Model = Tile10CoreTypeSplitModel;

// The stripe period along x of 45 degree stripes `hatchSpacing` apart.
const double kHatchPeriod = Theme::Tile10::hatchSpacing * std::sqrt(2.0);

// A missing share stays missing and later shows as a gap, while a NaN or infinite one becomes 0.
std::optional<double> clampedShare(std::optional<double> v) {
  if (!v) return std::nullopt;
  return std::isfinite(*v) ? std::clamp(*v, 0.0, 1.0) : 0.0;
}

StatText percentOf(long value) { return {std::to_string(value), "%"}; }

// Halves round away from zero: a share of 0.125 is 12.5 and gives 13.
long roundedPercent(double share) { return std::lround(share * 100); }

std::string spokenValue(const StatText& text) { return text.isMissing() ? text.number : text.number + text.unit; }

// Places each share at its slot in a plot of w by h. Share 0 lies 4 above the bottom and share 1
// lies 8 below the top, so with h = 100 they fall at y 96 and y 8.
ChartPoints pointsOf(const ShareSeries& values, double w, double h) {
  const std::size_t n = values.size();
  ChartPoints points;
  for (std::size_t k = 0; k < n; ++k) {
    // A gap keeps its place in the list, so the samples after it stay at their own slots.
    if (!values[k]) {
      points.push_back(std::nullopt);
      continue;
    }
    double x = w;
    if (n == 2) x = k == 0 ? 0 : w;
    // From three samples on, the oldest lies one slot left of the plot and the newest on its right
    // edge: four samples over a width of 100 fall at -50, 0, 50 and 100. A single sample takes the
    // right edge and two span the width, which also keeps n - 2 from being a zero divisor.
    if (n >= 3) x = (static_cast<double>(k) - 1) * w / static_cast<double>(n - 2);
    points.push_back(Point{x, (h - 4) - (h - 12) * *values[k]});
  }
  return points;
}

// The stripes of a hatch over a region, rising to the right or falling.
void drawHatch(GraphicsContext& g, const Rect& region, double phase, double h, bool rising, Color color) {
  namespace T = Theme::Tile10;
  // Stripes are counted from -phase and not from the region's edge, so regions with different
  // edges get the same pattern. Each stripe reaches h to the right of its start, so the first must
  // begin at least h left of the region or its corner would stay bare.
  double x0 = -phase - h;
  while (x0 > region.minX() - h) x0 -= kHatchPeriod;
  Path stripes;
  for (double x = x0; x <= region.maxX(); x += kHatchPeriod) {
    if (rising) {
      stripes.moveTo({x, h});
      stripes.addLine({x + h, 0});
    } else {
      stripes.moveTo({x, 0});
      stripes.addLine({x + h, h});
    }
  }
  g.fillAndStroke(Path(region), color.withOpacity(T::hatchBackOpacity), stripes, color.withOpacity(T::hatchStripeOpacity),
                  StrokeStyle{.lineWidth = T::hatchStripeWidth});
}

// A hatch over the inside of `upper`'s area that lies outside `lower`'s (areas under lines,
// traced clockwise as a rectangle is; `bounds` holds both, with room around). It is drawn whole
// and the rest taken away by one fill, not clipped to the areas: in the edge column of a clip
// rectangle (a kept picture redraws a few columns under one) Qt gets a clip path's coverage
// wrong where only a sliver of it shows. One outline, so that a pixel both areas' edges cross
// loses what lies outside the band, not a product of what each edge covers.
void hatchBetween(GraphicsContext& g, const Path& upper, const Path& lower, const Rect& bounds,
                  const std::function<void(GraphicsContext&)>& hatch) {
  // The layer keeps the erasing fill to this hatch; without it the blend would also take away what
  // was drawn underneath.
  g.drawTransparencyLayer(upper.boundingRect(), [&](GraphicsContext& layer) {
    hatch(layer);
    // The outline counts 1 outside upper, 1 - 1 = 0 between the areas and 1 - 1 + 1 = 1 inside
    // lower, so the fill hits everything but the band. This needs lower to lie within upper and
    // both to run clockwise.
    Path away(bounds);
    away.addPath(upper.reversed());
    away.addPath(lower);
    layer.setBlendMode(BlendMode::destinationOut);
    layer.fill(away, Shading(Color{}));
  });
}

View swatch(Tile10Texture texture, const Theme::Colors& c) {
  namespace T = Theme::Tile10;
  // Drawn from its texture and colour alone: a sample that leaves them leaves the swatch as drawn.
  const std::pair<Tile10Texture, Color> look{texture, texture == Tile10Texture::hatched ? c.coreB : c.tile10.thirdKindColor};
  // The two striped swatches use the chart's own hatch at phase 0, so their slant matches the
  // bands: rising for hatched, falling for crossed.
  View face = texture == Tile10Texture::solid
                  ? View(Rectangle().fill(c.coreA))
                  : Canvas(look, [look](GraphicsContext& g, Size size) {
                      drawHatch(g, Rect{{0, 0}, size}, 0, size.height, look.first == Tile10Texture::hatched, look.second);
                    });
  return face.frame(FixedFrame{.width = T::legendSwatch, .height = T::legendSwatch})
      .clipShape(RoundedRectangle(T::legendSwatchRadius));
}

// The item is spoken as one phrase of label and value; its children are ignored so that the number
// is not read twice.
View legendItem(const std::string& label, const StatText& value, Tile10Texture texture, ColorScheme scheme) {
  namespace T = Theme::Tile10;
  const Theme::Colors& c = Theme::colors(scheme);
  ValueTextLabel number{.content = ValueTextContent::from(value), .numberSize = T::legendValue,
                        .numberWeight = FontWeight::semibold, .unitSize = T::legendValue,
                        .unitWeight = FontWeight::semibold, .color = c.text1, .unitGap = 2, .tracking = 0,
                        .missingColor = c.off, .colorScheme = ColorScheme::dark};
  return VStack(HorizontalAlignment::leading, T::legendLabelToValue,
                {Text(label).font(Font::system(T::legendLabel)).foregroundColor(c.text3),
                 HStack(VerticalAlignment::center, T::legendSwatchGap, {swatch(texture, c), View(number).accessibilityHidden()})})
      .lineLimit(1)
      .fixedSize()
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(label + " " + spokenValue(value));
}

View legend(const Model& model, ColorScheme scheme) {
  namespace T = Theme::Tile10;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList rows{Text("By core type").font(Font::system(T::legendLabel, FontWeight::semibold)).foregroundColor(c.text3).fixedSize()};
  // Rows run from top to bottom as the bands are stacked: the third kind, then slow, then fast at
  // the bottom.
  if (model.kinds.third) rows.push_back(legendItem(name(*model.kinds.third).full(), model.thirdNow, Tile10Texture::crossed, scheme));
  rows.push_back(legendItem(name(model.kinds.slow).full(), model.slowNow, Tile10Texture::hatched, scheme));
  rows.push_back(legendItem(name(model.kinds.fast).full(), model.fastNow, Tile10Texture::solid, scheme));
  return VStack(HorizontalAlignment::leading, model.kinds.third ? T::legendItemGapThreeKinds : T::legendItemGap, std::move(rows))
      .frame(FixedFrame{.height = T::chartHeight});
}

// How far a sample's drawing reaches beyond its columns: the lines' round ends and joins (the
// bands lie between the lines).
constexpr double bandsReach = ChartPath::lineReach(Theme::Tile10::lineWidth);

View chart(const Tile10CoreTypeSplit& tile, const Model& model, double newestSecond, bool chartsLive, const Theme::Colors& c) {
  namespace T = Theme::Tile10;
  // Drawn from its two colours alone: each sample builds the chart again, and a plate that
  // named nothing it draws from would be drawn again (and its whole area repainted) with each.
  const std::pair<Color, Color> plateLook{c.chartPlate, c.chartGrid};
  View plate = Canvas(plateLook, [plateLook](GraphicsContext& g, Size size) {
    g.fill(Path(Rect{{0, 0}, size}), plateLook.first);
    Path lines;
    // Four lines cut the width into fifths, one for each of the five minutes.
    for (int i = 1; i < 5; ++i) {
      lines.moveTo({size.width * i / 5, 0});
      lines.addLine({size.width * i / 5, size.height});
    }
    g.stroke(lines, plateLook.second, 1);
  });
  // The drawing closures hold their own copies of the model and second, since they can run after
  // this function has returned. The slide moves only when charts are live and graph motion is on.
  LiveSlide bands(tile.entry, chartsLive && GraphMotion::isOn(), static_cast<int>(model.total.size()), 0, 0,
                  std::nullopt, false, [model, newestSecond](const LiveSlideFrame& frame) {
                    return Canvas([model, newestSecond, frame](GraphicsContext& g, Size) {
                      Tile10CoreTypeSplit::drawBands(g, model, frame.origin, frame.plot, newestSecond);
                    });
                  });
  // Built from the same model and second as the closure above, so the strip describes just what
  // drawBands paints.
  bands.strip = Tile10CoreTypeSplit::keptStrip(model, newestSecond);
  return ZStack({plate, View(std::move(bands))})
      .frame(FixedFrame{.height = T::chartHeight})
      .clipShape(RoundedRectangle(Theme::Radius::chartPlate))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel("Core type split, last 5 minutes")
      .accessibilityValue(Tile10CoreTypeSplit::spokenSplit(model));
}

View oneKindNote(const Theme::Colors& c) {
  namespace T = Theme::Tile10;
  return Text("All cores are one kind")
      .font(Font::system(T::oneKindText, FontWeight::medium))
      .foregroundColor(c.text3)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = T::chartHeight, .maxHeight = T::chartHeight})
      .background(ShapeStyle(c.chartPlate), RoundedRectangle(Theme::Radius::chartPlate))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel("Core type split: All cores are one kind");
}

}  // namespace

std::optional<Model::Kinds> Model::kindsOf(const MachineEntry& entry) {
  std::vector<CoreType> candidates;
  // Looks at the snapshot whatever the machine's status, so an entry that is no longer live but
  // still holds one keeps its kinds. The chip's classes are used only when no cores are listed.
  const std::vector<CoreStats>* cores =
      entry.snapshot && entry.snapshot->cpu ? &entry.snapshot->cpu->cores : nullptr;
  if (cores && !cores->empty()) {
    // The order of this list gives the roles, not the order of the cores: with only performance
    // and efficiency cores, performance becomes fast, efficiency becomes slow and there is no
    // third.
    for (CoreType type : {CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore}) {
      if (std::any_of(cores->begin(), cores->end(), [type](const CoreStats& c) { return c.type == type; })) candidates.push_back(type);
    }
  } else {
    candidates = entry.info.chip.coreClasses();
  }
  if (candidates.size() < 2) return std::nullopt;
  return Kinds{candidates[0], candidates[1], candidates.size() > 2 ? std::optional(candidates[2]) : std::nullopt};
}

// Gives the kind's share of the whole machine, not its own average: two of eight cores at full
// load give 25, however many cores of that kind there are. A count of zero gives 0 and avoids the
// division.
long Model::percentNow(CoreType kind, const std::vector<CoreStats>& cores, std::size_t coreCount) {
  double sum = 0;
  for (const CoreStats& core : cores) {
    if (core.type == kind) sum += clampedLoad(core.load);
  }
  return coreCount == 0 ? 0 : roundedPercent(sum / static_cast<double>(coreCount));
}

Model Model::make(const ShareSeries& fast, const ShareSeries& slow, const ShareSeries& third,
                  const std::vector<CoreStats>& cores, const Kinds& kinds, bool hasCoreClasses) {
  Model model;
  model.kinds = kinds;
  model.hasCoreClasses = hasCoreClasses;
  // Samples are paired by index from the oldest, so an index must mean the same second in each
  // series. The shortest series sets the length, and without core classes nothing is charted.
  std::size_t n = std::min(fast.size(), slow.size());
  if (kinds.third) n = std::min(n, third.size());
  if (!hasCoreClasses) n = 0;
  const auto sumOf = [](std::initializer_list<std::optional<double>> parts) -> std::optional<double> {
    double sum = 0;
    for (const auto& p : parts) {
      // One missing part makes the whole sum missing; counting it as 0 would draw a dip that never
      // happened.
      if (!p) return std::nullopt;
      sum += *p;
    }
    return clampedShare(sum);
  };
  for (std::size_t i = 0; i < n; ++i) {
    model.fastShare.push_back(clampedShare(fast[i]));
    if (kinds.third) {
      // The series hold running totals, each the upper edge of a band: shares of 0.2, 0.3 and 0.1
      // give a fast line at 0.2, a middle at 0.5 and a total at 0.6.
      model.middle.push_back(sumOf({fast[i], slow[i]}));
      model.total.push_back(sumOf({fast[i], slow[i], third[i]}));
    } else {
      model.total.push_back(sumOf({fast[i], slow[i]}));
    }
  }
  // Without cores the history is still charted, but the current percentages keep their defaults.
  if (cores.empty()) return model;
  double sum = 0;
  for (const CoreStats& core : cores) sum += clampedLoad(core.load);
  const long total = roundedPercent(sum / static_cast<double>(cores.size()));
  model.totalNow = percentOf(total);
  if (!hasCoreClasses) return model;
  const long f = percentNow(kinds.fast, cores, cores.size());
  model.fastNow = percentOf(f);
  if (!kinds.third) {
    // The slow share is what the rounded total leaves, so the legend adds up to the number in the
    // header. With one fast and one slow core of eight at full load, each share is 12.5 and would
    // round to 13, but the total is 25, so slow shows 12. Load on cores of neither kind also lands
    // here.
    model.slowNow = percentOf(std::max(total - f, 0L));
    return model;
  }
  // With three kinds, slow keeps its own rounding but is capped by what fast leaves, and the third
  // takes the rest. One full core of each kind among eight gives a total of 38, split into 13, 13
  // and 12.
  const long s = std::min(std::max(total - f, 0L), percentNow(kinds.slow, cores, cores.size()));
  model.slowNow = percentOf(s);
  model.thirdNow = percentOf(std::max(total - f - s, 0L));
  return model;
}

std::string Tile10CoreTypeSplit::spokenSplit(const Model& model) {
  std::string spoken = "By core type: " + name(model.kinds.fast).full() + " " + spokenValue(model.fastNow) + ", " +
                       name(model.kinds.slow).full() + " " + spokenValue(model.slowNow);
  if (model.kinds.third) spoken += ", " + name(*model.kinds.third).full() + " " + spokenValue(model.thirdNow);
  return spoken;
}

// The shares, and each slot's second, which sets the hatch's phase (its stripes ride with the
// samples, even where the shares stay the same). Each share lies at its own slot, the newest as
// the others.
LiveSlideStrip Tile10CoreTypeSplit::keptStrip(const Model& model, double newestSecond) {
  const std::size_t n = model.total.size();
  std::vector<std::optional<double>> seconds;
  seconds.reserve(n);
  // Counts back one second per slot from the newest: with 300 slots the first is the newest second
  // minus 299.
  for (std::size_t k = 0; k < n; ++k) seconds.push_back(newestSecond - static_cast<double>(n - 1 - k));
  LiveSlideStrip strip{{model.fastShare, model.total, std::move(seconds)}, 0, 2, bandsReach, true};
  // The middle line exists only with three kinds; with two, its series is empty and is left out of
  // the strip.
  if (model.kinds.third) strip.series.push_back(model.middle);
  return strip;
}

void Tile10CoreTypeSplit::drawBands(GraphicsContext& g, const Model& model, Point origin, Size plot, double newestSecond) {
  const Theme::Colors& c = Theme::colors(g.environment());
  const double w = plot.width, h = plot.height;
  const std::size_t n = model.total.size();
  // Moves x = 0 to the plot's left edge, so what lies in the margin left of it has a negative x.
  g.translateBy(origin.x, origin.y);
  // A kept picture draws a few columns at a time: the bands' clip and lines are worked out
  // only near them.
  const std::optional<Rect> drawn = g.drawnBounds();
  const auto near = [&](const ShareSeries& shares) {
    return ChartPath::around(pointsOf(shares, w, h), drawn, bandsReach);
  };
  const ChartCut fast = near(model.fastShare);
  const ChartCut total = near(model.total);
  const ChartCut middle = near(model.middle);
  // The slow band ends at the middle line when a third band lies above it, else at the total.
  const ChartCut& upperSlow = model.kinds.third ? middle : total;
  // One slot's width times the newest second is how far the samples have moved, so the stripes
  // travel with them: 300 slots over 298 points move 1 point a second. Whole periods look alike
  // and are dropped by fmod. The check on n keeps the divisor above zero.
  const double phase = n > 2 && w > 0 && origin.x > 0 ? std::fmod(w / static_cast<double>(n - 2) * newestSecond, kHatchPeriod) : 0;
  // Reaches over the left margin plus the phase, and one stripe period past the plot's right edge.
  const Rect region{{-origin.x - phase, 0}, {w + origin.x + phase + kHatchPeriod, h}};
  // Leaves h of room on each side of the region, so the outer edge of the erasing outline stays
  // clear of the areas.
  const Rect bounds{{region.minX() - h, -h}, {region.size.width + 2 * h, 3 * h}};
  const Path fastArea = ChartPath::area(fast, h);
  hatchBetween(g, ChartPath::area(upperSlow, h), fastArea, bounds,
               [&](GraphicsContext& layer) { drawHatch(layer, region, phase, h, true, c.coreB); });
  if (model.kinds.third) {
    hatchBetween(g, ChartPath::area(total, h), ChartPath::area(middle, h), bounds,
                 [&](GraphicsContext& layer) { drawHatch(layer, region, phase, h, false, c.tile10.thirdKindColor); });
  }
  g.fill(fastArea, c.coreA.withOpacity(Theme::Tile10::superFillOpacity));
  const StrokeStyle line{.lineWidth = Theme::Tile10::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
  // Lines come after the fills, so no band covers them, and run from the top one down, so where
  // lines meet the fast one stays visible. The top line takes the colour of the band right below
  // it.
  g.stroke(ChartPath::line(total), model.kinds.third ? c.tile10.thirdKindColor : c.coreB, line);
  if (model.kinds.third) g.stroke(ChartPath::line(middle), c.coreB, line);
  g.stroke(ChartPath::line(fast), c.coreA, line);
}

View Tile10CoreTypeSplit::body(BodyContext& cx) const {
  namespace T = Theme::Tile10;
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const bool live = cx.environment().get<ChartsLiveKey>();
  const std::optional<Model::Kinds> kinds = Model::kindsOf(entry);
  ShareSeries fast, slow, third;
  double newestSecond = 0;
  // If the charts are not live or there is no history, the series stay empty: the plate is still
  // drawn without bands, and the legend still gets its numbers from the cores.
  if (kinds && live && history) {
    const auto read = [&](CoreType type, ShareSeries& out) {
      std::vector<TimedValue> points = history->lastSeconds(300, SeriesKey::coreTypeShare(type));
      for (const TimedValue& p : points) out.push_back(p.value);
      return points;
    };
    const std::vector<TimedValue> fastPoints = read(kinds->fast, fast);
    read(kinds->slow, slow);
    if (kinds->third) read(*kinds->third, third);
    // The fast series sets the clock for all kinds. Rounding to a whole second keeps jitter in the
    // sample times from shifting the stripes against their slots.
    if (!fastPoints.empty()) newestSecond = std::round(secondsSinceReferenceDate(fastPoints.back().time));
  }
  const MetricsSnapshot* snapshot = liveSnapshotOf(entry);
  // Current loads come only from a live entry, unlike the kinds above, so a machine that has gone
  // offline can keep its chart and legend rows but gets no current percentages.
  const std::vector<CoreStats> cores = snapshot && snapshot->cpu ? snapshot->cpu->cores : std::vector<CoreStats>{};
  // The default Kinds only fills the argument when none were found; the false flag keeps the chart
  // and legend, which would name them, from being built.
  const Model model = Model::make(fast, slow, third, cores, kinds.value_or(Model::Kinds{}), kinds.has_value());
  std::string measure = name(StatKind::cpuLoad).full() + " " + spokenValue(model.totalNow);
  ViewList parts{View(ChartHeader{measure, symbolName(StatKind::cpuLoad),
                                  model.hasCoreClasses ? std::optional<std::string>("5 min") : std::nullopt, labels})};
  if (model.hasCoreClasses) {
    parts.push_back(HStack(VerticalAlignment::top, T::chartToLegend,
                           {VStack(HorizontalAlignment::center, T::chartToTimeLabels,
                                   {chart(*this, model, newestSecond, live, c), View(ChartTimeLabels({"5 min ago", "Now"}))}),
                            legend(model, scheme)}));
  } else {
    parts.push_back(oneKindNote(c));
  }
  return coreTileWell(VStack(HorizontalAlignment::leading, T::headerToChart, std::move(parts)),
                      Theme::Spacing::chartWellPadding, cx.environment().colorScheme);
}

}  // namespace vorbel
