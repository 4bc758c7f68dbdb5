/*
 * Turns a pointer position into a line and a readout box over a chart. A tracker view writes the
 * pointer's x into state; the body then runs again, and its geometry closure takes that x, or the
 * environment's pin, through position, spot and readout in turn. A step without a result leaves
 * the overlay empty. The box is built apart from the body, from the environment alone, so it can
 * be made without a body context.
 */
#include "MonitorUI/Charts/ChartHover.h"

#include "MonitorUI/Charts/ChartHoverSpot.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>

namespace vorbel {

View ChartHover::readoutBox(const ChartHoverReadout& readout, const EnvironmentValues& env) {
  const Theme::Colors& colors = Theme::colors(env);
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  ViewList row{Text(readout.timeText(env.calendar, env.locale, env.timeZone)).foregroundColor(colors.text2)};
  for (const ChartHoverReadout::Value& value : readout.values) {
    ViewList pair;
    // A value without a label shows its text alone, with no gap before it.
    if (value.label) pair.push_back(Text(*value.label).foregroundColor(colors.text3));
    pair.push_back(Text(value.text).foregroundColor(colors.text1).fontWeight(FontWeight::semibold));
    row.push_back(HStack(VerticalAlignment::center, Theme::Chart::hoverLabelWordGap, std::move(pair)));
  }
  const double radius = Theme::Chart::hoverRadius;
  return HStack(VerticalAlignment::center, Theme::Chart::hoverValueGap, std::move(row))
      .font(Font::system(size.text(Theme::Chart::hoverText), FontWeight::medium).monospacedDigit())
      .lineLimit(1)
      .fixedSize()
      .padding(EdgeInsets{Theme::Chart::hoverPaddingY, Theme::Chart::hoverPaddingX, Theme::Chart::hoverPaddingY,
                          Theme::Chart::hoverPaddingX})
      .background(RoundedRectangle(radius).fill(colors.chart.hoverBackground))
      .overlay(RoundedRectangle(radius).strokeBorder(colors.cardBorder, 0.5));
}

View ChartHover::body(BodyContext& cx) const {
  const State<std::optional<double>> pointer = cx.state<std::optional<double>>(std::nullopt);
  const EnvironmentValues env = cx.environment();
  // With neither pointer nor pin no readout can show, so an idle overlay does not depend on what
  // follow reads.
  if (follow && (*pointer || env.get<ChartHoverPinKey>())) follow();
  View drawing = GeometryReader([self = *this, at = *pointer, env](const GeometryProxy& proxy) {
    // The plot is what remains left of the trailing room: 200 wide with 30 of room gives 170. An
    // overlay narrower than its room gives 0, not a negative width.
    const double w = std::max(0.0, proxy.size.width - self.trailingRoom);
    const double h = proxy.size.height;
    const auto position = ChartHoverSpot::position(at, env.get<ChartHoverPinKey>(), w);
    const auto spot = position ? ChartHoverSpot::at(self.axis, *position, w) : std::nullopt;
    const auto readout = spot && self.readout ? self.readout(spot->index) : std::nullopt;
    if (!readout) return View();
    const Theme::Colors& colors = Theme::colors(env);
    // Half a point to the left centres the one-point line on the sample: at lineX 80 it covers
    // 79.5 to 80.5.
    View line = Rectangle().fill(colors.chart.hoverLine).frame(FixedFrame{1, h}).offset(spot->lineX - 0.5, 0);
    const double top = Theme::Chart::hoverLabelInset;
    // The box is pushed in from whichever edge the spot names and aligned to that same edge, so
    // its own width need not be measured.
    View box = readoutBox(*readout, env)
                   .padding(spot->boxLeading ? EdgeInsets{.top = top, .leading = spot->boxPadding}
                                             : EdgeInsets{.top = top, .trailing = spot->boxPadding})
                   .frame(FixedFrame{w, h, spot->boxLeading ? Alignment::topLeading() : Alignment::topTrailing()});
    return ZStack(Alignment::topLeading(), {line, box}).frame(FixedFrame{w, h, Alignment::topLeading()});
  });
  // Only the plot tracks the pointer: moving into the trailing room ends the hover. The tracker
  // stays one view across updates, so it hears the pointer leave.
  View tracker = View(Color::clear())
                     .contentShape(Rectangle())
                     .onContinuousHover([pointer](HoverPhase phase) {
                       // The tracker is padded only on its trailing side, so its x is already the
                       // plot's x. A phase without a point clears the state, which takes the line
                       // and box away unless a pin holds them.
                       pointer.set(phase ? std::optional<double>(phase->x) : std::nullopt);
                     })
                     .padding(EdgeInsets{.trailing = trailingRoom});
  return ZStack(Alignment::topLeading(), {drawing.allowsHitTesting(false).accessibilityHidden(), tracker});
}

}  // namespace vorbel
