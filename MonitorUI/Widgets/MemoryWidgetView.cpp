/*
 * Draws memory pressure as a gauge above its state and last hour, and in the medium size adds a
 * second column with the breakdown and swap. Both columns are built from one finished model. The
 * gauge and the bar are canvases that draw from copied values, while the breakdown rows share a
 * single row builder, so their text and spacing agree. Missing figures keep their rows and show
 * the missing text, which keeps the layout steady. The model's sentence stands in for all the
 * parts when the widget is read aloud.
 */
#include "MonitorUI/Widgets/MemoryWidgetView.h"

#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

namespace T = Theme::MemoryWidget;
using Part = Tile22MemoryBreakdownModel::Part;

// These are measures in the gauge's own space, 300 units wide, and are scaled to the real width
// when drawn. The knob with its outline reaches 118 + 14 + 1.5 = 133.5 from the gauge's centre,
// less than half that space.
constexpr double kGaugeSpace = 300, kRadius = 118, kKnobDiameter = 28;
const Color kRowLabel = Color::white().withOpacity(0.7);
const Color kChipBorder = Color::white().withOpacity(0.25);
const Color kBarBorder = Color::white().withOpacity(0.12);

// Holds the model values the gauge drawing depends on, in a comparable form. Anything else taken
// from the model for the drawing belongs here too.
struct GaugeLook {
  std::optional<double> pressure;
  Color accent;
  bool operator==(const GaugeLook&) const = default;
};

Path disc(Point center, double radius) {
  Path path;
  path.addEllipse({{center.x - radius, center.y - radius}, {2 * radius, 2 * radius}});
  return path;
}

View gauge(const MemoryWidgetModel& m, ColorScheme scheme) {
  GaugeLook look{m.pressure, Theme::color(m.stat.reading.accent(), scheme)};
  return Canvas(look, [look](GraphicsContext& context, Size size) {
    const Theme::Colors& c = Theme::colors(context.environment());
    // One scale from the width serves both directions, so the arc stays round. A canvas 150 wide
    // gives 0.5, which draws the stroke of 22 at 11.
    const double scale = size.width / kGaugeSpace;
    context.scaleBy(scale, scale);
    const StrokeStyle stroke{.lineWidth = 22, .lineCap = LineCap::butt, .lineJoin = LineJoin::miter, .miterLimit = 10};
    // The guide arcs come first, so the pressure arc and then the knob cover them.
    for (const auto& [from, to] : tile21GaugeZones)
      context.stroke(tile21GaugeArc(from, to, kRadius), Shading::color(c.tile21Guide), stroke);
    // Without a pressure just the guide is left, which looks different from a pressure of zero.
    if (!look.pressure) return;
    const double percent = *look.pressure * 100;
    // The arc runs over 0 to 100, so the fraction is turned into a percentage first. Its floor of
    // 0.5 leaves a sliver visible at zero, while the knob below still uses the exact percentage.
    context.stroke(tile21GaugeArc(0, std::max(percent, 0.5), kRadius), Shading::color(look.accent), stroke);
    const Path knob = disc(Tile21Gauge::point(percent, kRadius), kKnobDiameter / 2);
    // The fill hides the arc beneath the knob, so the outline drawn after it reads as a ring.
    context.fill(knob, Shading::color(c.chartWell));
    context.stroke(knob, Shading::color(look.accent), 3);
  });
}

View gaugeColumn(const MemoryWidgetModel& m, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  const StatWidgetModel& s = m.stat;
  const bool isLive = s.presence == MachineCardModel::Presence::live;
  View reading = View(ValueText(s.reading.text, T::percentSize, T::percentUnitSize, FontWeight::semibold, FontWeight::semibold,
                                Theme::color(s.reading.numberColor(), scheme), std::nullopt, 2))
                     .padding(Edge::bottom, T::percentBottom);
  // The height factor fits the scaled drawing: 300 units of width leave 168 of height, whatever
  // the real width is. The reading is laid over the bottom of this frame before the frame is
  // widened, so it stays centred in the dial.
  View dial = gauge(m, scheme)
                  .frame(FixedFrame{.width = T::gaugeWidth, .height = T::gaugeWidth * 0.56})
                  .overlay(reading, Alignment::bottom())
                  .frame(FlexibleFrame{.maxWidth = kInfinity});
  ViewList stateItems;
  if (s.state && s.state->word) stateItems.push_back(widgetStateWord(*s.state, isLive, scheme));
  // The spacer is added even when there is no state word, so the last hour caption keeps to the
  // trailing edge.
  stateItems.push_back(Spacer(0));
  if (s.showsLastHourCaption()) stateItems.push_back(widgetCaption(Theme::StatWidget::lineCaption, c));
  return VStack(HorizontalAlignment::leading, 0,
                {widgetHeader(s.status, s.machineName, s.asOfText, scheme), Spacer(0), dial,
                 HStack(VerticalAlignment::center, 3, std::move(stateItems)).frame(FixedFrame{.height = 16}), Spacer(0),
                 widgetLastHourLine(s, scheme).frame(FixedFrame{.height = Theme::StatWidget::lineHeight})});
}

View patternDrawing(Part part) {
  return Canvas(part, [part](GraphicsContext& context, Size size) { tile22DrawPattern(part, {{0, 0}, size}, context); });
}

View valueText(const std::string& text, bool isMissing, const Theme::Colors& c) {
  return Text(text).font(Font::system(T::rowText, FontWeight::semibold).monospacedDigit()).foregroundColor(isMissing ? c.off : c.text1);
}

// Label, mark and value take their width before the spacer does, so a tight row loses its empty
// space first. The font and line limit are set on the whole row; a value that sets its own font
// keeps it.
View row(View lead, const std::string& label, std::optional<View> mark, View value) {
  ViewList items{std::move(lead), Text(label).foregroundColor(kRowLabel).layoutPriority(1), Spacer(0)};
  if (mark) items.push_back(mark->layoutPriority(1));
  items.push_back(value.layoutPriority(1));
  return HStack(VerticalAlignment::center, 6, std::move(items)).font(Font::system(T::rowText)).lineLimit(1);
}

View partRow(Part part, const std::string& value, const Theme::Colors& c) {
  const Shape chipShape = RoundedRectangle(T::chipRadius);
  // The pattern is clipped before the border is laid on, so the border follows the rounded edge
  // and is not cut by the clip.
  View chip = patternDrawing(part)
                  .clipShape(chipShape)
                  .overlay(chipShape.strokeBorder(kChipBorder, 0.5))
                  .frame(FixedFrame{.width = T::chip, .height = T::chip});
  // Missing is recognised by comparing the text itself, so callers must pass exactly the shared
  // missing text for the value to be dimmed.
  return row(chip, Tile22MemoryBreakdownModel::title(part), std::nullopt, valueText(value, value == StatFormat::missing, c));
}

View swapRow(const MemoryWidgetModel& m, const Theme::Colors& c) {
  const StatName& swap = name(StatKind::swap);
  View icon = Image::symbol(swap.symbol()).font(Font::system(10)).foregroundStyle(c.text2).frame(FixedFrame{.width = 10});
  std::optional<View> mark;
  // The mark needs both a state and a word, so calm swap and swap from an old reading show the
  // value alone.
  if (m.swapState && m.swapWord) mark = View(StateMark{*m.swapState, m.swapWord, 11, false, 24, 10, std::nullopt, true});
  const bool isMissing = m.swap == StatText::missing();
  // Number and unit are stored apart and joined here: 1.5 and GB become "1.5 GB". The missing case
  // is handled first, so no unit is added to the missing text.
  return row(icon, swap.full(), mark, valueText(isMissing ? std::string(StatFormat::missing) : m.swap.number + " " + m.swap.unit, isMissing, c));
}

View breakdownBar(const MemoryWidgetModel& m, const Theme::Colors& c) {
  const Shape shape = RoundedRectangle(T::barRadius);
  View segments = Canvas(m.parts, [parts = m.parts](GraphicsContext& context, Size size) {
    // Segments are laid out along the width the canvas is given, and each takes the bar's full
    // height. They use the same pattern drawing as the chips in the rows, which lets the rows
    // serve as the bar's key.
    for (const Tile22Segment& s : tile22Segments(parts, size.width, 2))
      tile22DrawPattern(s.part, {{s.start, 0}, {s.end - s.start, size.height}}, context);
  });
  // With no parts, the track colour fills the bar so that it still shows as an empty one.
  View bar = m.parts.empty() ? segments.background(Rectangle().fill(c.trackApp)) : segments;
  return bar.clipShape(shape).overlay(shape.strokeBorder(kBarBorder, 0.5)).frame(FixedFrame{.height = T::barHeight}).accessibilityHidden();
}

View breakdownColumn(const MemoryWidgetModel& m, const Theme::Colors& c) {
  ViewList titleItems{Text("Breakdown"), Spacer(0)};
  if (m.total) titleItems.push_back(Text(*m.total).monospacedDigit());
  View title = HStack(VerticalAlignment::center, std::nullopt, std::move(titleItems))
                   .font(Font::system(11, FontWeight::medium))
                   .foregroundStyle(c.text3)
                   .lineLimit(1)
                   .frame(FixedFrame{.height = 20});
  ViewList rows;
  if (m.parts.empty()) {
    // Without a breakdown each kind still gets its row, so the column does not collapse while
    // figures are missing.
    for (Part part : Tile22MemoryBreakdownModel::allParts) rows.push_back(partRow(part, std::string(StatFormat::missing), c));
  } else {
    for (const auto& p : m.parts) rows.push_back(partRow(p.part, p.gigabytes + " GB", c));
  }
  // Swap comes after the memory rows with extra space above it, and has no segment in the bar.
  rows.push_back(swapRow(m, c).padding(Edge::top, T::swapGap));
  return VStack(HorizontalAlignment::leading, 0,
                {title, Spacer(0), breakdownBar(m, c),
                 VStack(HorizontalAlignment::leading, T::rowGap, std::move(rows)).padding(Edge::top, T::barToRows), Spacer(0)})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()});
}

}  // namespace

View MemoryWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList columns;
  if (isMedium) {
    // The gauge column has a fixed width in the medium size and the breakdown takes what is left.
    // In the small size the gauge column stands alone with no fixed width.
    columns.push_back(gaugeColumn(model, scheme).frame(FixedFrame{.width = T::gaugeColumn}));
    columns.push_back(breakdownColumn(model, c));
  } else {
    columns.push_back(gaugeColumn(model, scheme));
  }
  return HStack(VerticalAlignment::top, T::columnGap, std::move(columns))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(model.spoken());
}

}  // namespace vorbel
