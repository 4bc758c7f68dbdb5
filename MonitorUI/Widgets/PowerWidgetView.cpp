#include "MonitorUI/Widgets/PowerWidgetView.h"

#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Shape.h"

namespace vorbel {

namespace {

namespace T = Theme::PowerWidget;

View shareBar(double share, Color accent, const Theme::Colors& c) {
  const Shape capsule = Capsule(RoundedCornerStyle::continuous);
  return GeometryReader([=](const GeometryProxy& proxy) {
           return ZStack(Alignment::leading(),
                         {capsule.fill(c.trackApp), capsule.fill(accent).frame(FixedFrame{.width = share * proxy.size.width})});
         })
      .frame(FixedFrame{.height = 6})
      .clipShape(capsule)
      .accessibilityHidden();
}

}  // namespace

View PowerWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const StatWidgetModel& s = model.stat;
  const bool isLive = s.presence == MachineCardModel::Presence::live;

  ViewList labelItems{widgetStatLabel(s.stat, labels), Spacer(0)};
  if (s.state && s.state->word) labelItems.push_back(widgetStateSymbolAndWord(*s.state, isLive, scheme));

  ViewList rows{widgetHeader(s.status, s.machineName, s.asOfText, scheme), Spacer(0),
                HStack(VerticalAlignment::center, 3, std::move(labelItems)).frame(FixedFrame{.height = 16}),
                widgetStatFigure(s, labels, false, scheme)};
  if (model.caption) {
    rows.push_back(shareBar(model.share.value_or(0), Theme::color(s.reading.accent(), scheme), c).padding(Edge::top, T::numberToBar));
  }
  ViewList captionItems;
  if (model.caption) captionItems.push_back(widgetCaption(*model.caption, c));
  captionItems.push_back(Spacer(0));
  if (s.showsLastHourCaption()) captionItems.push_back(widgetCaption(Theme::StatWidget::lineCaption, c));
  rows.push_back(HStack(VerticalAlignment::center, 3, std::move(captionItems)).frame(FixedFrame{.height = T::captionHeight}));
  rows.push_back(Spacer(0));
  rows.push_back(widgetLastHourLine(s, scheme).frame(FixedFrame{.height = Theme::StatWidget::lineHeight}));

  std::string spoken = model.spoken();
  return VStack(HorizontalAlignment::leading, 0, std::move(rows))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spoken);
}

}  // namespace vorbel
