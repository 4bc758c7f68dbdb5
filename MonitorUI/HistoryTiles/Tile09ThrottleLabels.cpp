/*
 * Turns a finished throttle model and readout into views: header rows, legend, pill and readout
 * column. No slowdown is worked out here; the model supplies spans and reasons, and this code
 * picks symbols, colours and positions from them. The clock header hands its children in a fixed
 * order to a custom layout, which asks the model for its band positions once the row's width is
 * known, so the pill follows the bands at any width. The header rows and that layout get the chart
 * size as a value, while the legend, the pill and the readout column read it from the environment.
 */
#include "MonitorUI/HistoryTiles/Tile09ThrottleLabels.h"

#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

// The first is taken off the row's right end before anything is placed, the second separates the
// pill from the label and the legend, and the third is the least distance of the pill's centre,
// not its edge, from either end.
constexpr double dotOverhang = 8, pillLabelGap = 8, pillEdgeInset = 70;

// Rounded to a whole number: a type scale of 1 gives 4, and 1.3 gives 5.2 and so 5.
double labelTop(DetailChartSize size) { return std::round(size.typeScale() * 4); }

// The symbol of a slowdown: the throttle symbol for heat, a low battery for Low Power mode.
std::string slowdownSymbol(std::optional<ClockSlowdown> reason) {
  // No reason means not slowed; the readout's callout uses this case for its check mark.
  if (!reason) return "checkmark.circle";
  return *reason == ClockSlowdown::lowPowerMode ? "battery.25percent" : symbolName(StatKind::throttle);
}

// The tint of a slowdown's pill, band and callout: the hot ramp's end for heat, else white.
Color slowdownTint(ClockSlowdown reason, const Theme::Colors& c) {
  return reason == ClockSlowdown::heat ? c.hotRamp : Color::white();
}

// Stacks caption, figure and optional note, each held to one line. The figure's height comes from
// the chart size alone, the larger of the scaled line height and the number size plus 2, so a
// changing value does not move the rows below it.
View readoutRow(const std::string& caption, View figure, const std::optional<std::string>& note, DetailChartSize size,
                const Theme::Colors& c) {
  ViewList rows{Text(caption).font(Font::system(size.text(13), FontWeight::medium)).foregroundStyle(c.text3),
                figure.frame(FixedFrame{.height = std::max(size.space(Theme::Tile09::readoutLineHeight),
                                                           size.number(Theme::Tile09::readoutNumber) + 2)})};
  if (note) rows.push_back(Text(*note).font(Font::system(size.text(13))).foregroundStyle(c.text3Mid));
  return VStack(HorizontalAlignment::leading, 2, std::move(rows)).lineLimit(1);
}

}  // namespace

View tile09ChartLabel(StatKind kind, bool gpu, DetailChartSize size) {
  const Font iconFont = Font::system(size.text(15), FontWeight::semibold);
  ViewList items;
  if (gpu) items.push_back(SymbolSource::image("custom.graphics.card").font(iconFont));
  items.push_back(SymbolSource::image(symbolName(kind)).font(iconFont));
  items.push_back(Text(label(kind)).font(Font::system(size.text(13), FontWeight::semibold)));
  return HStack(VerticalAlignment::center, size.space(6), std::move(items)).lineLimit(1);
}

View tile09TempHeaderRow(const Tile09ThrottleModel& model, DetailChartSize size, Color hotColor) {
  const bool gpu = model.part == Tile09ThrottlePart::gpu;
  ViewList items{tile09ChartLabel(gpu ? StatKind::gpuTemp : StatKind::cpuTemp, gpu, size), Spacer(0)};
  // Without thresholds there is no hot limit to name, so the row ends after its spacer.
  if (model.thresholds)
    items.push_back(Tile09ThresholdLegend{"Hot " + StatFormat::temperature(model.thresholds->hotAt, currentTemperatureUnit()),
                                          hotColor, Theme::Tile09::hotLineOpacity, std::nullopt});
  return HStack(VerticalAlignment::center, size.space(8), std::move(items));
}

View tile09ClockHeaderRow(const Tile09ThrottleModel& model, DetailChartSize size, const Theme::Colors& colors) {
  const bool gpu = model.part == Tile09ThrottlePart::gpu;
  ViewList items{tile09ChartLabel(gpu ? StatKind::gpuClock : StatKind::cpuClock, gpu, size)};
  const std::optional<ClockSlowdown> longest = model.longestReason();
  // The layout finds its children by position. The empty view holds place 1 when nothing was
  // slowed; without it the legend would move there and be placed as if it were the pill.
  items.push_back(longest ? View(Tile09SlowedPill{*longest}) : View(Color::clear()).frame(FixedFrame{0, 0}));
  if (const std::optional<std::string> note = model.fullSpeedNote())
    items.push_back(Tile09ThresholdLegend{*note, colors.text3Mid, 1, colors.tile09.fullSpeedLine});
  return CustomLayout(Tile09ClockLabelRow{model, size}, std::move(items));
}

// The height depends on the chart size and never on the children, so the row stays as tall when
// the pill comes or goes. Without a proposed width the label's natural width is used.
Size Tile09ClockLabelRow::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  const double height = std::max(18.0, size.space(28));
  if (proposal.width) return {*proposal.width, height};
  return {subviews.empty() ? 0 : subviews[0].sizeThatFits(ProposedSize::unspecified()).width, height};
}

// Places the label first, then the legend, then the pill, because the pill's room is what the
// other two leave between them.
void Tile09ClockLabelRow::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  if (subviews.empty()) return;
  const Size label = subviews[0].sizeThatFits(ProposedSize::unspecified());
  const double top = bounds.origin.y + labelTop(size);
  subviews[0].place({bounds.origin.x, top}, UnitPoint::topLeading(), ProposedSize{label.width, label.height});
  // Band positions are asked for at this same width, so pill and legend share one scale: a row 308
  // wide gives 300.
  const double w = bounds.size.width - dotOverhang;
  double roomEnd = w;
  if (subviews.size() > 2) {
    const Size legend = subviews[2].sizeThatFits(ProposedSize::unspecified());
    subviews[2].place({bounds.origin.x + w, top + label.height / 2}, UnitPoint::trailing(),
                      ProposedSize{legend.width, legend.height});
    roomEnd = w - legend.width;
  }
  if (subviews.size() < 2) return;
  const Size pill = subviews[1].sizeThatFits(ProposedSize::unspecified());
  if (pill.width <= 0) return;
  // The limits are for the pill's centre, hence the half widths. With w 300, a legend of 90, a
  // label of 60 and a pill of 80, the centre may go from 60 + 8 + 40 = 108 to 210 - 8 - 40 = 162.
  const std::optional<double> centre = pillCenter(model.bandRanges(w), roomEnd - pillLabelGap - pill.width / 2, w,
                                                  label.width + pillLabelGap + pill.width / 2);
  // Without a visible band the pill sits right after the label.
  const double x = centre.value_or(label.width + pillLabelGap + pill.width / 2);
  subviews[1].place({bounds.origin.x + x, bounds.origin.y + std::round(size.typeScale() * 2)}, UnitPoint::top(),
                    ProposedSize{pill.width, pill.height});
}

std::optional<double> Tile09ClockLabelRow::pillCenter(const std::vector<std::pair<double, double>>& bands,
                                                      double maxCenter, double width, double minCenter) {
  std::optional<std::pair<double, double>> widest;
  for (const auto& [start, end] : bands) {
    // A band that ends at or before 0 lies wholly left of the plot.
    if (end <= 0) continue;
    // Width and centre count the visible part alone: at width 300 a band from -20 to 40 becomes 0
    // to 40, with its centre at 20.
    const std::pair<double, double> cut{std::max(start, 0.0), std::min(end, width)};
    // The strict comparison keeps the earlier band when two are equally wide.
    if (!widest || cut.second - cut.first > widest->second - widest->first) widest = cut;
  }
  if (!widest) return std::nullopt;
  // With limits 108 and 162 at width 300, low is 108 and high is min(162, 230) = 162, so a band
  // centred at 20 puts the pill at 108.
  const double low = std::max(minCenter, pillEdgeInset), high = std::min(maxCenter, width - pillEdgeInset);
  // std::clamp needs low not above high, so this test must come first.
  if (low <= high) return std::clamp((widest->first + widest->second) / 2, low, high);
  // The limits cross when label, pill and legend do not fit together. Above a width of 140 the
  // upper limit wins, which keeps the pill off the legend even if it then covers part of the
  // label; at 140 or less the pill goes to the middle.
  return width > 2 * pillEdgeInset ? high : width / 2;
}

View Tile09ThresholdLegend::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  // An own line colour wins, and lineOpacity then has no effect.
  const Color stroke = lineColor.value_or(color.withOpacity(lineOpacity));
  View line = Canvas(stroke, [stroke](GraphicsContext& g, Size s) {
                Path p;
                p.moveTo({0, s.height / 2});
                p.addLine({s.width, s.height / 2});
                g.stroke(p, stroke, StrokeStyle{.lineWidth = 1, .dash = {2, 5}});
              }).frame(FixedFrame{16, 1});
  return HStack(VerticalAlignment::center, size.space(6),
                {line, Text(text).font(Font::system(size.text(11), FontWeight::medium)).foregroundStyle(color).lineLimit(1)})
      .fixedSize()
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(text);
}

View Tile09SlowedPill::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(cx.environment());
  const Color tint = slowdownTint(reason, c);
  // Padding and frame come before the background and the border, so the capsule encloses them too.
  // The height follows the chart size but stops shrinking at the smallest pill height.
  return HStack(VerticalAlignment::center, size.space(6),
                {SymbolSource::image(slowdownSymbol(reason)).font(Font::system(size.text(14), FontWeight::semibold)),
                 Text(pillText(reason)).font(Font::system(size.text(13), FontWeight::semibold))})
      .foregroundStyle(reason == ClockSlowdown::heat ? c.hotText : c.text1)
      .lineLimit(1)
      .fixedSize()
      .padding(Edge::horizontal, size.space(10))
      .frame(FixedFrame{.height = std::max(Theme::Tile09::smallestPillHeight, size.space(Theme::Tile09::pillHeight))})
      .background(ShapeStyle(tint.withOpacity(Theme::Tile09::pillFillOpacity)), Capsule())
      .overlay(Capsule().strokeBorder(tint.withOpacity(Theme::Tile09::pillBorderOpacity), 1));
}

View Tile09ThrottleReadoutView::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(cx.environment());
  const double number = size.number(Theme::Tile09::readoutNumber), unit = size.text(17);
  View speed = readoutRow("Speed now",
                          ValueText(readout.clock, number, unit, FontWeight::semibold, FontWeight::semibold, c.text1,
                                    c.text2, 2),
                          readout.fullSpeedNote, size, c);
  // The figure takes a heat colour when a heat value is known, else the plain text colour.
  View temp = readoutRow("Temp now",
                         ValueText(readout.temp, number, unit, FontWeight::semibold, FontWeight::semibold,
                                   readout.tempHeat ? heatRamp(*readout.tempHeat) : c.text1, std::nullopt, 2),
                         readout.hotNote, size, c);
  const bool heat = readout.isSlowed && readout.reason == ClockSlowdown::heat;
  // Symbol, fill and border all follow this one value, so a reason without slowed seconds leaves
  // the callout plain.
  const std::optional<ClockSlowdown> shownReason = readout.isSlowed ? readout.reason : std::nullopt;
  View figure = HStack(VerticalAlignment::center, size.space(6),
                       {SymbolSource::image(slowdownSymbol(shownReason)).font(Font::system(size.text(16), FontWeight::semibold)),
                        Text(readout.slowedText).font(Font::system(size.number(22), FontWeight::semibold).monospacedDigit())})
                    .foregroundStyle(heat ? c.hotText : c.text1);
  // Wrapped to its full height: the column's other rows do not squeeze it into one cut line.
  View note = Text(readout.calloutNote).font(Font::system(size.text(12))).foregroundStyle(c.text2).fixedSize(false, true);
  // Without readings there is no verdict to show: the note alone, in the plain box.
  ViewList calloutLines = readout.hasReadings ? ViewList{figure, note} : ViewList{note};
  // The callout is a single accessibility element that ignores its children, so the spoken text
  // has to repeat what the box shows, including the case with the note alone.
  const std::string spoken = readout.hasReadings ? readout.slowedText + " " + readout.calloutNote : readout.calloutNote;
  const auto box = RoundedRectangle(10);
  Color fill = c.cardBg, border = c.cardBorder;
  if (shownReason) {
    const Color tint = slowdownTint(*shownReason, c);
    fill = tint.withOpacity(Theme::Tile09::calloutFillOpacity);
    border = tint.withOpacity(Theme::Tile09::calloutBorderOpacity);
  }
  View callout = VStack(HorizontalAlignment::leading, size.space(6), std::move(calloutLines))
                     .padding(size.space(12))
                     .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                          .alignment = Alignment::leading()})
                     .background(ShapeStyle(fill), box)
                     .overlay(box.strokeBorder(border, 0.5))
                     .accessibilityElement(AccessibilityChildBehavior::ignore)
                     .accessibilityLabel(spoken);
  return VStack(HorizontalAlignment::leading, size.space(28), {speed, temp, callout}).padding(Edge::top, size.space(34));
}

}  // namespace vorbel
