/*
 * Stacks the machine's name, the title and the detail sentence, and has them read out as one
 * element. Without a machine name the first row is left out and the title moves up.
 */
#include "MonitorUI/Widgets/WidgetStoppedView.h"

#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View WidgetStoppedView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList rows;
  if (machineName) {
    rows.push_back(HStack(VerticalAlignment::center, 8,
                          {CardDot{StateStyle::oldReading(scheme), widgetDotMetrics}, widgetMachineName(*machineName, c)})
                       .frame(FixedFrame{.height = 20}));
  }
  // The title stays on one line and may shrink from 15 to 12 points to fit, while the detail below
  // keeps the width it is offered and wraps to the height it needs.
  rows.push_back(Text(stopped.title())
                     .font(Font::system(15, FontWeight::semibold))
                     .foregroundColor(c.text1)
                     .lineLimit(1)
                     .minimumScaleFactor(0.8));
  rows.push_back(Text(stopped.detail())
                     .font(Font::system(12))
                     .foregroundColor(c.text2)
                     .fixedSize(false, true));
  return VStack(HorizontalAlignment::leading, 6, std::move(rows)).accessibilityElement(AccessibilityChildBehavior::combine);
}

}  // namespace vorbel
