/*
 * Turns a machine's chip power into a column or grid of cards and draws them. The constructor
 * takes the specs, the subtitle and the unreported flag from the entry; each body call then reads
 * one series per spec from the history, pairs its newest value with the spec, and hands card and
 * samples to a Tile15PowerCard. Specs, samples, values and cards are parallel lists joined by
 * index, so their order must stay the same throughout. A missing typical peak changes much of the
 * result: no heat colour, no level, no bar, and a sparkline scaled to its own highest draw.
 */
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"

#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/UnreportedReading.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace vorbel {

namespace T = Theme::Tile15;

namespace Tile15PowerDrawModel {

namespace {
// The sparkline's top in watts when a card has neither a typical peak nor a draw above 0;
// caption() also uses it to stand for a missing peak.
constexpr double unscaledTop = 360;
constexpr double infinity = std::numeric_limits<double>::infinity();
}  // namespace

// Not clamped: 45 W against a peak of 60 W gives 0.75, and 90 W gives 1.5. The divisor is above 0
// for specs made by specs(), which drops a limit of 0 or less.
std::optional<double> Card::share() const {
  if (!watts || !spec.limitWatts) return std::nullopt;
  return *watts / *spec.limitWatts;
}

// Takes the share as it is, also above 1, so bounding it is left to heatOfLoad.
std::optional<double> Card::heat() const {
  const std::optional<double> s = share();
  return s ? std::optional(heatOfLoad(*s)) : std::nullopt;
}

// Derived from heat() alone, so glyph, number colour and bar colour all follow from the same
// share.
std::optional<HeatLevel> Card::level() const {
  const std::optional<double> h = heat();
  return h ? std::optional(heatLevelAtPosition(*h)) : std::nullopt;
}

StatText Card::wattsText() const {
  if (!watts || !std::isfinite(*watts) || std::abs(*watts) > 1e12) return StatText::missing();
  const double r = std::round(*watts);
  if (r < 0) return StatText::missing();
  return {std::to_string(static_cast<long long>(r == 0 ? 0 : r)), "W"};
}

// A typical peak wins even when the values exceed it, which keeps the sparkline on the same scale
// as the bar. Without one, readings of 12, none and 48 give 48, and a window of zeros gives 360,
// so the scale never has a height of 0.
double Card::scaleTop(const std::vector<std::optional<double>>& values) const {
  if (spec.limitWatts) return *spec.limitWatts;
  std::optional<double> highest;
  for (const auto& v : values)
    if (const auto s = StatFormat::sane(v); s && (!highest || *s > *highest)) highest = s;
  return highest && *highest > 0 ? *highest : unscaledTop;
}

// Returns exactly one spec. A limit of 0 or less becomes none here, because share() divides by it
// and the card would otherwise draw a bar towards a peak of nothing.
std::vector<Spec> specs(const MachineInfo& machine) {
  const StatName& name = StatName::chipPower;
  std::optional<double> limit = StatFormat::sane(machine.chip.cpuPackageLimitWatts);
  if (limit && *limit <= 0) limit.reset();
  return {Spec{machine, name.full(), name.symbol(), SeriesKey(SeriesKey::Case::packageWatts), limit}};
}

// Tests whether the reading is present, not how large it is: a Neural Engine drawing 0 W is still
// named. An entry without a snapshot or without power stats falls back to the shorter text.
std::string countedParts(const std::optional<MachineEntry>& entry) {
  const bool neuralEngine = entry && entry->snapshot && entry->snapshot->power && entry->snapshot->power->aneWatts;
  return neuralEngine ? "CPU + GPU + Neural Engine" : "CPU + GPU";
}

// Stops at the shorter list, so a spec without values gets no card. Card i belongs to spec i,
// which the body relies on when it picks samples by card index.
std::vector<Card> cards(const std::vector<Spec>& specs, const std::vector<std::vector<std::optional<double>>>& values) {
  std::vector<Card> out;
  for (std::size_t i = 0; i < std::min(specs.size(), values.size()); ++i)
    out.push_back({specs[i], newestValue(values[i])});
  return out;
}

// Five cards in two columns give 0 1, 2 3 and 4 none: the last row is padded so that every row has
// the same number of slots. The check on columns also keeps the loop finite, since a step of 0
// would never reach count.
std::vector<std::vector<std::optional<int>>> rows(int count, int columns) {
  std::vector<std::vector<std::optional<int>>> out;
  if (count < 1 || columns < 1) return out;
  for (int start = 0; start < count; start += columns) {
    std::vector<std::optional<int>> row;
    for (int k = start; k < start + columns; ++k) row.push_back(k < count ? std::optional(k) : std::nullopt);
    out.push_back(std::move(row));
  }
  return out;
}

// Words the scale the way scaleTop() picks it. Two cards that both have a peak of 60 W read "0 to
// 60 W scale."; peaks of 60 and 90 W leave two different tops and give the wording about each
// card's own peak.
std::string caption(const std::vector<Spec>& specs, HistoryRange range) {
  std::string text = "Last " + label(range);
  if (specs.empty()) return text + ".";
  std::set<double> tops;
  bool anyLimit = false;
  for (const Spec& s : specs) {
    anyLimit = anyLimit || s.limitWatts.has_value();
    tops.insert(s.limitWatts.value_or(unscaledTop));
  }
  // Must come before the test for a single top: without any limit the set holds just 360, and the
  // caption would promise a 360 W scale although the sparkline follows the highest draw.
  if (!anyLimit) return text + ", 0 to the highest draw.";
  if (tops.size() == 1) return text + ", 0 to " + std::to_string(static_cast<long long>(std::round(*tops.begin()))) + " W scale.";
  return text + ", each card to its own typical peak.";
}

}  // namespace Tile15PowerDrawModel

// Gives none for an index outside the samples and for a second without a usable reading, so a gap
// in the line shows no readout. The last index is passed on to hoverMoment as the newest sample.
std::optional<ChartHoverReadout> Tile15PowerCard::readout(int index, HistoryRange range) const {
  if (index < 0 || index >= int(samples.size())) return std::nullopt;
  const std::optional<double> v = StatFormat::sane(samples.samples[std::size_t(index)].value);
  if (!v) return std::nullopt;
  return ChartHoverReadout(hoverMoment(range, samples.timeAt(std::size_t(index)), index + 1 == int(samples.size())),
                           StatFormat::watts(v));
}

View Tile15PowerCard::body(BodyContext& cx) const {
  using namespace Tile15PowerDrawModel;
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const HistoryRange range = env.get<HistoryRangeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const std::vector<std::optional<double>> values = samples.samples.values();
  const std::optional<double> heat = card.heat();
  // Three cases: no draw is greyed, a draw without a typical peak has no heat and keeps the plain
  // text colour, and a draw with one is coloured by its heat.
  const Color valueColor = !card.watts ? c.off : !heat ? c.text1 : numberColor(*heat, c.text1, env.colorScheme);
  const Color barColor = !card.watts ? c.off : !heat ? c.text1 : heatRamp(*heat);

  View header = VStack(HorizontalAlignment::leading, size.space(2),
                       {HStack(VerticalAlignment::center, size.space(4),
                               {SymbolSource::image(card.spec.partSymbol)
                                    .font(Font::system(size.text(13), FontWeight::medium))
                                    .accessibilityHidden(),
                                Text(card.spec.part).font(Font::system(size.text(13), FontWeight::semibold))})
                            .foregroundStyle(c.chartHeaderName),
                        Text(parts).font(Font::system(size.text(12))).foregroundStyle(c.text3Mid)})
                    .lineLimit(1);
  View value = HStack(VerticalAlignment::center, size.space(4),
                      {View(StateGlyph{card.level(), symbolName(StatKind::power), size.text(16), valueColor}),
                       ValueText(card.wattsText(), size.number(T::valueNumber), size.text(T::valueUnit), FontWeight::semibold,
                                 FontWeight::semibold, valueColor, std::nullopt, 2)});
  const bool heatGradient = card.watts && card.spec.limitWatts;
  const double top = card.scaleTop(values);
  // The floor keeps the sparkline readable at small chart sizes; the note that can replace it is
  // given the same height.
  const double sparkHeight = std::max(T::smallestSparkHeight, size.plotHeight(T::sparkHeight));
  const SparklineLayer sparkline{values, {top, 2, 4}, c.text2, T::sparkLineWidth, c.text2.withOpacity(T::sparkFillOpacity),
                                 std::nullopt, std::nullopt, heatGradient};
  // Sliding is kept to the five-minute range with live charts and motion on. In every other case
  // liveSlide gets no time.
  const bool slides = range == HistoryRange::fiveMinutes && env.get<ChartsLiveKey>() && GraphMotion::isOn();
  // The hover callback holds its own copy of the card, since it may be called after this body has
  // returned and must not point back to this object. The shared pointer lets copies of the
  // callback share that one card.
  View spark = View(sparkline.liveSlide(slides ? machine.liveAt : std::nullopt))
                   .overlay(View(ChartHover{ChartHoverAxis::live(int(values.size())), 0,
                                            [me = std::make_shared<const Tile15PowerCard>(*this), range](int i) {
                                              return me->readout(i, range);
                                            },
                                            samples.follow()}))
                   .frame(FixedFrame{.height = sparkHeight})
                   .clipped()
                   .accessibilityHidden();
  // Replaces the whole sparkline, hover included, by a note of equal height, so the card keeps its
  // size.
  if (unreported) spark = unreportedNote(UnreportedReading::chipPower, sparkHeight, env);
  ViewList sections{header, value, spark};
  if (card.spec.limitWatts) {
    // The bar needs a fraction from 0 to 1: 75 W of 60 W is a share of 1.25 and fills it
    // completely, and a missing draw leaves it empty.
    const double fill = std::clamp(card.share().value_or(0), 0.0, 1.0);
    sections.push_back(VStack(HorizontalAlignment::leading, size.space(4),
                              {View(LiveBar{fill, barColor, c.trackApp, 3, liveLevelMoves(env, machine), LiveLevelPace::flowing})
                                   .frame(FixedFrame{.height = 6})
                                   .clipShape(Capsule())
                                   .accessibilityHidden(),
                               Text("of about " + std::to_string(static_cast<long long>(std::round(*card.spec.limitWatts))) +
                                    " W typical peak")
                                   .font(Font::system(size.text(12)))
                                   .foregroundStyle(c.text3Mid)}));
  }
  // Colour alone would not reach a screen reader, so a level above calm is also given as a word. A
  // calm card or one without a level adds nothing.
  const std::optional<HeatLevel> level = card.level();
  const std::string spoken =
      level && *level != HeatLevel::calm ? StateStyle::of(*level, env.colorScheme).word.value_or("") : "";
  const auto box = RoundedRectangle(12);
  return VStack(HorizontalAlignment::leading, size.space(10), std::move(sections))
      .padding(size.space(14))
      .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
      .background(ShapeStyle(c.cardBg), box)
      .overlay(box.strokeBorder(c.cardBorder, 0.5))
      .accessibilityElement(AccessibilityChildBehavior::combine)
      .accessibilityValue(spoken);
}

// Without an entry the placeholder machine supplies the spec, so there is still one card to lay
// out.
Tile15PowerDraw::Tile15PowerDraw(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
    : specs(Tile15PowerDrawModel::specs(entry ? entry->info : MachineInfo::placeholder())),
      machine(LiveChartMachine::of(entry)),
      parts(Tile15PowerDrawModel::countedParts(entry)),
      unreported(isUnreported(UnreportedReading::chipPower, entry)),
      history(std::move(history)) {}

View Tile15PowerDraw::body(BodyContext& cx) const {
  using namespace Tile15PowerDrawModel;
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const LiveSeriesReader readSeries(cx, history);
  // Each card's newest time, kept apart from one second to the next (see KeptSeries).
  const State<std::shared_ptr<ChartNewestTimes>> newestTimes = cx.state(std::make_shared<ChartNewestTimes>());
  std::vector<KeptSeries> samples;
  std::vector<std::vector<std::optional<double>>> values;
  for (const Spec& s : specs) {
    // The size before the push is the index of the current spec, so each card keeps its own slot
    // in newestTimes. Pushing first, or skipping a spec, would shift the slots.
    samples.push_back(KeptSeries::of(readSeries.chartSeries(s.series), **newestTimes, samples.size()));
    values.push_back(samples.back().samples.values());
  }
  const std::vector<Card> all = cards(specs, values);
  const LiveChartMachine shown = chartMachineAt(machine, env.get<HistoryRangeKey>());
  // Fewer cards than T::columns use fewer columns and so fill the width: a single card gets one
  // column. The lower bound keeps the count at 1 when there are no cards.
  const int columns = std::clamp(int(all.size()), 1, T::columns);
  ViewList gridRows;
  for (const auto& row : rows(int(all.size()), columns)) {
    ViewList slots;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::optional<int> k = row[i];
      // An empty slot becomes a clear view that stretches like a card, so the cards of a
      // part-filled last row stay as wide as those above.
      View slot = k && std::size_t(*k) < all.size()
                      ? View(Tile15PowerCard{all[std::size_t(*k)], samples[std::size_t(*k)], shown, parts, unreported})
                      : View(Color::clear()).frame(FlexibleFrame{.maxWidth = infinity});
      slots.push_back(slot.id(int(i)));
    }
    gridRows.push_back(HStack(VerticalAlignment::top, 12, std::move(slots)));
  }
  // A machine that is not shown makes the content transparent instead of removing it, so the tile
  // keeps its layout.
  View content = VStack(HorizontalAlignment::leading, size.space(12),
                        {VStack(HorizontalAlignment::center, 12, std::move(gridRows)),
                         Text(caption(specs, env.get<HistoryRangeKey>()))
                             .font(Font::system(size.text(12)))
                             .foregroundStyle(c.text3Mid)})
                     .opacity(machine.shown ? 1 : 0)
                     .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()});
  return inChartWell(content, size.wellPadding(), env.colorScheme);
}

}  // namespace vorbel
