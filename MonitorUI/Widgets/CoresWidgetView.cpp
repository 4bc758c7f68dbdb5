#include "MonitorUI/Widgets/CoresWidgetView.h"

#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

namespace T = Theme::CoresWidget;

View smallText(const std::string& text, Color color) {
  return Text(text).font(Font::system(11, FontWeight::medium)).foregroundColor(color).lineLimit(1);
}

View trailingItem(const CoresWidgetModel& m, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  if (m.notLive && m.notLive->word) return widgetStateSymbolAndWord(*m.notLive, false, scheme);
  return smallText(T::title(), c.text3);
}

View column(const CoresWidgetModel& m, const Tile12PerCoreBarsModel::Group& group, const Theme::Colors& c) {
  return VStack(HorizontalAlignment::leading, T::barsToLabel,
                {Tile12Bars{group.bars, T::barHeight, false},
                 VStack(HorizontalAlignment::leading, 0,
                        {smallText(group.label, c.tile06To14.groupLabelColor).opacity(group.type == CoreType::general ? 0 : 1),
                         smallText(m.hourLine(group.type), c.text3)})});
}

}  // namespace

View CoresWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const CoresWidgetModel& m = model;
  View groups = HStack(VerticalAlignment::top, 14, {ForEach(m.groups, [](const auto& g) { return static_cast<int>(g.type); },
                                                            [&](const auto& g) { return column(m, g, c); })});
  return VStack(HorizontalAlignment::leading, 0,
                {widgetHeader(m.status, m.machineName, m.asOfText, scheme, trailingItem(m, scheme)), Spacer(T::headerToBars),
                 groups, Spacer(0)})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(m.spoken());
}

}  // namespace vorbel
