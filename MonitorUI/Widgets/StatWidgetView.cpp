/*
 * Draws one stat as a column of five pieces: header, stat label, figure, state row and last-hour
 * line. It works out nothing about the machine itself; the model decides which texts appear, and
 * the colours follow the scheme of the surrounding view.
 */
#include "MonitorUI/Widgets/StatWidgetView.h"

#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"

namespace vorbel {

View StatWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const StatWidgetModel& m = model;
  const bool isLive = m.presence == MachineCardModel::Presence::live;

  // The spacer goes in whether or not there is a state word, so the caption stays at the trailing
  // edge. The row keeps its height of 16 even with neither, which holds the line below in place.
  ViewList stateItems;
  if (m.state && m.state->word) stateItems.push_back(widgetStateWord(*m.state, isLive, scheme));
  stateItems.push_back(Spacer(0));
  if (m.showsLastHourCaption()) stateItems.push_back(widgetCaption(Theme::StatWidget::lineCaption, c));

  return VStack(HorizontalAlignment::leading, 0,
                {widgetHeader(m.status, m.machineName, m.asOfText, scheme), widgetStatLabel(m.stat, labels),
                 widgetStatFigure(m, labels, true, scheme).frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                 HStack(VerticalAlignment::center, 3, std::move(stateItems)).frame(FixedFrame{.height = 16}),
                 widgetLastHourLine(m, scheme).frame(FixedFrame{.height = Theme::StatWidget::lineHeight})})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(m.spoken());
}

}  // namespace vorbel
