/*
 * Builds the small views that single-machine widgets are put together from. The functions hold no
 * state and make a view from their arguments alone, so calls need no order. Two cases steer the
 * layouts: a machine that is not live dims the state's word, and an as-of text changes the header.
 * Layout priority 1 marks the pieces that keep their room when a row is tight.
 */
#include "MonitorUI/Widgets/WidgetViewPieces.h"

#include "MonitorUI/Charts/Sparkline.h"
#include "MonitorUI/Controls/ProportionalColumns.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Widgets/WidgetAsOfBadge.h"
#include "MonitorUI/Widgets/WidgetTheme.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

View widgetMachineName(const std::string& name, const Theme::Colors& c) {
  return Text(name).font(Font::system(15, FontWeight::semibold)).foregroundColor(c.text1).lineLimit(1);
}

View widgetHeader(const StateLook& status, const std::string& name, const std::optional<std::string>& asOfText,
                  ColorScheme scheme, std::optional<View> trailing) {
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList items{CardDot{status.style(scheme), widgetDotMetrics}};
  // With an as-of text, `trailing` is ignored: the badge takes that edge, and its layout priority
  // makes the name give way first.
  if (asOfText) {
    items.push_back(fittingCaption(widgetMachineName(name, c)));
    items.push_back(Spacer(0));
    items.push_back(View(WidgetAsOfBadge{*asOfText}).layoutPriority(1));
  } else {
    items.push_back(widgetMachineName(name, c));
    if (trailing) {
      items.push_back(Spacer(0));
      items.push_back(*trailing);
    }
  }
  return HStack(VerticalAlignment::center, 8, std::move(items)).frame(FixedFrame{.height = 20});
}

View widgetStatLabel(WidgetStat stat, LabelMode labels) {
  return CardLabel{widgetStatLabelSymbol(stat), name(kind(stat)).full(), labels, widgetLabelMetrics};
}

View widgetStatFigure(const StatWidgetModel& model, LabelMode labels, bool iconIsStateShape, ColorScheme scheme) {
  const CardReading& r = model.reading;
  const std::string& symbol = symbolName(kind(model.stat));
  // A state-shaped icon takes its symbol from the reading and also passes on the stat's plain
  // symbol; otherwise the plain symbol is the icon itself. The accent colour is the same in both
  // cases.
  CardIcon icon = iconIsStateShape
                      ? CardIcon{r.iconSymbol(symbol), Theme::color(r.accent(), scheme), labels, 18, r.showsStateShape(), symbol}
                      : CardIcon{symbol, Theme::color(r.accent(), scheme), labels, 18, false, std::nullopt};
  return HStack(VerticalAlignment::center, 4,
                {icon, ValueText(r.text, 44, 20, FontWeight::semibold, FontWeight::semibold, Theme::color(r.numberColor(), scheme),
                                 std::nullopt, 2)})
      .fixedSize();
}

View widgetStateWord(const StateStyle& state, bool isLive, ColorScheme scheme) {
  std::optional<Color> color;
  // Left absent while live, so the secondary text colour is passed only for a machine that is not
  // live.
  if (!isLive) color = Theme::colors(scheme).text2;
  return View(StateMark{state, std::nullopt, Theme::StatWidget::stateSize, false, 24, 10, color, true}).layoutPriority(1);
}

namespace {
const Font stateWordFont = Font::system(13, FontWeight::semibold);
}

View widgetStateWordAlone(const StateStyle& state, bool isLive, ColorScheme scheme) {
  return Text(state.word.value_or(""))
      .font(stateWordFont)
      .foregroundColor(isLive ? state.color : Theme::colors(scheme).text2)
      .lineLimit(1)
      .layoutPriority(1);
}

View widgetStateSymbolAndWord(const StateStyle& state, bool isLive, ColorScheme scheme) {
  // The symbol keeps the state's colour even when the machine is not live. A state without a word
  // gives the symbol alone, with no empty text added to the row.
  ViewList items{symbolImage(state.symbolName, 13, state.color).font(stateWordFont)};
  if (state.word) items.push_back(widgetStateWordAlone(state, isLive, scheme));
  return HStack(VerticalAlignment::center, Theme::StateMark::gap, std::move(items)).layoutPriority(1);
}

View widgetCaption(const std::string& text, const Theme::Colors& c) {
  return Text(text).font(Font::system(Theme::StatWidget::captionSize, FontWeight::medium)).foregroundColor(c.text3).lineLimit(1).layoutPriority(1);
}

View widgetLastHourLine(const StatWidgetModel& model, ColorScheme scheme) {
  // Takes the same accent as the icon in widgetStatFigure, so line and icon agree.
  return Sparkline(model.lastHour, StatWidgetModel::lastHourPoints, Theme::color(model.reading.accent(), scheme),
                   Theme::StatWidget::lineStroke, model.lineIsFlat())
      .body();
}

}  // namespace vorbel
