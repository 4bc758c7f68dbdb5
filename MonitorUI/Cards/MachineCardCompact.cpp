/*
 * Draws the compact card: a header line, a row with CPU load, GPU load and memory, and a row with
 * the temperatures and fans. Both rows use the same column weights and gap, so their columns line
 * up. The bodies read the colour scheme from the environment and pass it with the model and label
 * mode to free functions that build the columns. The footer with network and disk is a view of its
 * own, which the card does not include.
 */
#include "MonitorUI/Cards/MachineCardCompact.h"

#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Charts/Sparkline.h"
#include "MonitorUI/Controls/ProportionalColumns.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Controls/ValueTextContent.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/Widgets/WidgetAsOfBadge.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <cmath>
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

namespace Tokens = Theme::CompactCard;

const CardLabelMetrics kCaption{Tokens::iconSize, Theme::Size::labelCompact, Tokens::itemGap, Tokens::labelHeight};
const CardMetrics kDot{Tokens::dotSize, Tokens::dotHalo, false, Tokens::iconSize};

// The weights are copied from the tokens into a vector on the first call; later calls return that
// same vector.
const std::vector<double>& columnWeights() {
  static const std::vector<double> weights(Tokens::columnWeights.begin(), Tokens::columnWeights.end());
  return weights;
}

// The memory bar: the filled share from the leading edge over its track, drawn still.
View compactBar(double fraction, Color color, Color track) {
  // Clamping alone would let a NaN through, so a value that is not finite becomes 0, and this
  // includes infinity. Otherwise 1.3 becomes 1 and -0.2 becomes 0.
  const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
  const double radius = Theme::Radius::memoryBarSmall;
  // The bar's width is known only at layout time. The closure captures by value because it can run
  // after this function has returned.
  View fill = GeometryReader([share, color, radius](const GeometryProxy& proxy) {
    // A share of 0.25 in a bar 80 wide gives a fill of 20. At width 0 the fill is made fully
    // transparent, and the outer frame holds it at the leading edge.
    const double width = share * proxy.size.width;
    return RoundedRectangle(radius)
        .fill(color)
        .opacity(width > 0 ? 1 : 0)
        .frame(FixedFrame{.width = width})
        .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::leading()});
  });
  // Clipping to the track's shape keeps a very short fill from showing outside the rounded ends.
  return fill.frame(FixedFrame{.height = Theme::Spacing::memoryBarHeightSmall})
      .background(ShapeStyle(track), RoundedRectangle(radius))
      .clipShape(RoundedRectangle(radius))
      .accessibilityHidden();
}

// All columns of both rows go through here, so the gap between caption and value is the same in
// each.
View column(View caption, View value) { return VStack(HorizontalAlignment::leading, Tokens::labelGap, {caption, value}); }

View loadColumn(const CardReading& reading, StatKind kind, const std::string& captionSymbol,
                const std::vector<std::optional<double>>& history, bool flat, LabelMode labels, ColorScheme scheme) {
  View number = CompactNumber{reading, symbolName(kind), labels};
  View sparkline = View(Sparkline(history, Tokens::sparklinePoints, Theme::color(reading.accent(), scheme), Tokens::sparklineStroke, flat))
                       .frame(FlexibleFrame{.minWidth = Tokens::sparklineMinWidth, .maxWidth = Tokens::sparklineSize.width})
                       .frame(FixedFrame{.height = Tokens::sparklineSize.height});
  View withSparkline = HStack(VerticalAlignment::center, Tokens::chartGap, {number.layoutPriority(1), sparkline});
  // Two candidates, tried in this order: the number with its sparkline, then the number alone. In
  // a narrow column the chart is dropped as a whole, where the full card keeps it at its smallest
  // width.
  return column(CardLabel{captionSymbol, label(kind), labels, kCaption},
                ViewThatFits(FitAxes::horizontal, {withSparkline, number}));
}

View memoryColumn(const MachineCardModel& m, LabelMode labels, const Theme::Colors& c, ColorScheme scheme) {
  ViewList row{View(CompactNumber{m.memoryPressure, symbolName(StatKind::memoryPressure), labels}).layoutPriority(1)};
  // The visible text is the amount; the spoken label prefers memoryUsed and falls back on the
  // amount when that is missing.
  if (m.memoryUsedAmount) {
    row.push_back(Text(*m.memoryUsedAmount)
                      .font(Font::system(Tokens::unitSize, FontWeight::medium).monospacedDigit())
                      .foregroundColor(c.text3)
                      .fixedSize()
                      .layoutPriority(1)
                      .accessibilityLabel(m.memoryUsed.value_or(*m.memoryUsedAmount)));
  }
  // The bar has no width or priority of its own, so it takes what the number and the amount leave.
  row.push_back(compactBar(m.memoryBar, Theme::color(m.memoryPressure.accent(), scheme), c.trackMemory));
  // The row is given the sparkline's height, to stand as high as the load columns beside it.
  return column(CardLabel{std::nullopt, label(StatKind::memoryPressure), labels, kCaption},
                HStack(VerticalAlignment::center, Tokens::chartGap, std::move(row)).frame(FixedFrame{.height = Tokens::sparklineSize.height}));
}

View temperatureValue(const CardReading& r, StatKind kind, LabelMode labels, ColorScheme scheme) {
  const std::string& s = symbolName(kind);
  // Built like CompactNumber but with the temperature sizes.
  return HStack(VerticalAlignment::center, Tokens::itemGap,
                {CardIcon{r.iconSymbol(s), Theme::color(r.accent(), scheme), labels, Tokens::iconSize, r.showsStateShape(), s},
                 ValueText(r.text, Theme::Size::cardTempCompact, Tokens::temperatureUnitSize, FontWeight::semibold, FontWeight::semibold,
                           Theme::color(r.numberColor(), scheme), std::nullopt, 2)})
      .fixedSize();
}

View temperatureColumn(const CardReading& r, StatKind kind, const std::string& captionSymbol, const std::string& caption,
                       LabelMode labels, ColorScheme scheme) {
  // The column fills its share of the row and keeps its content at the leading edge.
  return column(CardLabel{captionSymbol, caption, labels, kCaption}, temperatureValue(r, kind, labels, scheme))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
}

View fansColumn(const MachineCardModel& m, LabelMode labels, const Theme::Colors& c, ColorScheme scheme) {
  // Fans have no heat level, so the icon takes the model's neutral colour and the figure the plain
  // text colours.
  View value = HStack(VerticalAlignment::center, Tokens::itemGap,
                      {CardIcon{symbolName(StatKind::fans), Theme::color(m.neutralIconColor(), scheme), labels, Tokens::iconSize, false,
                                std::nullopt},
                       ValueText(m.fans, Theme::Size::cardTempCompact, Tokens::unitSize, FontWeight::semibold, FontWeight::medium, c.text1,
                                 c.text3, 2)})
                   .fixedSize();
  return column(CardLabel{std::nullopt, label(StatKind::fans), labels, kCaption}, value);
}

View footerItem(StatKind kind, std::optional<std::string> word, const StatText& text, std::optional<std::string> suffix,
                LabelMode labels, const Theme::Colors& c) {
  // The word before the figure and the suffix after it appear only when the label mode shows text:
  // a symbol, Down and the rate shrink to the symbol and the rate in an icon-only mode.
  ViewList items;
  if (showsIcon(labels)) items.push_back(symbolImage(symbolName(kind), Tokens::iconSize, c.text2));
  if (word && showsText(labels)) items.push_back(Text(*word));
  // A missing figure is drawn in the off colour, and its unit is left out by the next step.
  items.push_back(Text(text.number).fontWeight(FontWeight::semibold).monospacedDigit().foregroundColor(text.isMissing() ? c.off : c.text1));
  if (!text.isMissing()) items.push_back(Text(text.unit));
  if (suffix && showsText(labels)) items.push_back(Text(*suffix));
  // Read out as one element, with the label from the kind and the value from the text, so what is
  // spoken does not depend on the label mode.
  return HStack(VerticalAlignment::center, Tokens::itemGap, std::move(items))
      .fixedSize()
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(label(kind))
      .accessibilityValue(ValueTextContent::from(text).spoken());
}

}  // namespace

// Grows from the minimum gap to at most 12 points, so the two gaps in the card take up spare
// height only to that limit.
View CompactGap() { return Spacer(Tokens::minimumGap).frame(FlexibleFrame{.maxHeight = 12}); }

View CompactNumber::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  // Keeps its natural size, so that loadColumn can tell whether it still fits next to a sparkline.
  return HStack(VerticalAlignment::center, Tokens::itemGap,
                {CardIcon{reading.iconSymbol(symbolName), Theme::color(reading.accent(), scheme), labels, Tokens::iconSize,
                          reading.showsStateShape(), symbolName},
                 ValueText(reading.text, Theme::Size::netDisk, Tokens::unitSize, FontWeight::semibold, FontWeight::semibold,
                           Theme::color(reading.numberColor(), scheme), std::nullopt, 2)})
      .fixedSize();
}

// Picks one element by precedence: a pill with a word, then the as-of badge, then the second line
// of a machine that is not set up, and otherwise an empty view.
View cardHeaderTrailing(const MachineCardModel& m, ColorScheme scheme) {
  if (m.pill) {
    StateStyle pill = m.pill->style(scheme);
    // A pill without a word does not end the search; the badge or the second line can still be
    // shown.
    if (pill.word) {
      return StateMark{pill, pill.word, Theme::Size::labelCompact, true, Theme::Spacing::pillHeightCompact,
                       Theme::Spacing::pillPaddingXCompact, std::nullopt, true};
    }
  }
  const Theme::Colors& c = Theme::colors(scheme);
  if (m.asOfText) return View(WidgetAsOfBadge{*m.asOfText});
  // The compact header has no second line, so this is the one case in which it shows the subline.
  if (m.presence == MachineCardModel::Presence::notSetUp)
    return Text(m.subline).font(Font::system(Theme::Size::subline, FontWeight::medium)).foregroundColor(c.text3).lineLimit(1);
  return View();
}

View MachineCardCompact::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const MachineCardModel& m = model;
  // The name takes the room up to the trailing element, which keeps its width; sharing with the
  // spacer would cut a long name at half the free width.
  View header = HStack(VerticalAlignment::center, Tokens::headerGap,
                       {CardDot{m.status.style(scheme), kDot},
                        Text(m.name)
                            .font(Font::system(Theme::Size::cardNameCompact, FontWeight::semibold))
                            .foregroundColor(c.text1)
                            .lineLimit(1)
                            .layoutPriority(1),
                        Spacer(0), cardHeaderTrailing(m, scheme).fixedSize()})
                    .frame(FixedFrame{.height = 20});
  // Used for both rows, which is what keeps memory above fans and each load above its temperature.
  ProportionalColumns columns{columnWeights(), Tokens::columnGap};
  View readings = columns({loadColumn(m.cpuLoad, StatKind::cpuLoad, "cpu", m.cpuLoadHistory, m.sparklinesAreFlat(), labels, scheme),
                           loadColumn(m.gpuLoad, StatKind::gpuLoad, "custom.graphics.card", m.gpuLoadHistory, m.sparklinesAreFlat(),
                                      labels, scheme),
                           memoryColumn(m, labels, c, scheme)});
  View temperatures = columns({temperatureColumn(m.cpuTemp, StatKind::cpuTemp, "cpu", "CPU", labels, scheme),
                               temperatureColumn(m.gpuTemp, StatKind::gpuTemp, "custom.graphics.card", "GPU", labels, scheme),
                               fansColumn(m, labels, c, scheme)});
  // The stack adds no spacing of its own; the distance between the rows comes from the two gaps
  // alone.
  return VStack(HorizontalAlignment::leading, 0, {header, CompactGap(), readings, CompactGap(), temperatures})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::topLeading()});
}

View MachineCardCompactFooter::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  const MachineCardModel& m = model;
  // The spacer keeps the network figures at the leading edge and the disk at the trailing one.
  // Font and colour set on the whole row reach the words and units, while the figures set their
  // own weight and colour. The hairline is an overlay added after the padding, so it lies along
  // the top edge without taking up height.
  return HStack(VerticalAlignment::center, Tokens::footerGap,
                {footerItem(StatKind::networkDown, "Down", m.networkDown, std::nullopt, labels, c),
                 footerItem(StatKind::networkUp, "Up", m.networkUp, std::nullopt, labels, c), Spacer(0),
                 footerItem(StatKind::diskFree, std::nullopt, m.diskFree, "free", labels, c)})
      .font(Font::system(Theme::Size::labelCompact, FontWeight::medium))
      .foregroundStyle(c.text2)
      .lineLimit(1)
      .padding(Edge::top, Tokens::footerPaddingTop)
      .overlay(Rectangle().fill(c.divider).frame(FixedFrame{.height = 0.5}), Alignment::top());
}

}  // namespace vorbel
