/*
 * Stacks the power widget's rows: header, label with state, large figure, share bar, captions and
 * the last hour line. The model's caption decides whether the bar appears, since it is set when a
 * peak is known for a live machine. Spacers between the groups take up spare height, and the
 * model's sentence replaces the separate parts when read aloud.
 */
#include "MonitorUI/Widgets/PowerWidgetView.h"

#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Shape.h"

namespace vorbel {

namespace {

namespace T = Theme::PowerWidget;

// The share must lie in 0...1, as the model's clamp ensures, because it is multiplied straight
// into a width.
View shareBar(double share, Color accent, const Theme::Colors& c) {
  const Shape capsule = Capsule(RoundedCornerStyle::continuous);
  // The filled part needs the real width, which is known only at layout: a share of 0.25 in a bar
  // 120 wide fills 30. The track is listed first so that the fill lies over it.
  return GeometryReader([=](const GeometryProxy& proxy) {
           return ZStack(Alignment::leading(),
                         {capsule.fill(c.trackApp), capsule.fill(accent).frame(FixedFrame{.width = share * proxy.size.width})});
         })
      .frame(FixedFrame{.height = 6})
      .clipShape(capsule)
      .accessibilityHidden();
}

// The stat's label and the state's symbol and word. Where the two do not fit whole side by
// side, the word goes without its symbol rather than being cut short.
View labelRow(const StatWidgetModel& s, LabelMode labels, ColorScheme scheme) {
  const bool isLive = s.presence == MachineCardModel::Presence::live;
  // Both candidate rows come from this one builder, so they differ in nothing but the state view.
  // Its reference captures are used only within this call.
  const auto row = [&](std::optional<View> state) {
    ViewList items{widgetStatLabel(s.stat, labels), Spacer(0)};
    if (state) items.push_back(*state);
    return HStack(VerticalAlignment::center, 3, std::move(items)).frame(FixedFrame{.height = 16});
  };
  // With no state word there is nothing to choose between, so the label gets the row to itself.
  if (!s.state || !s.state->word) return row(std::nullopt);
  // The first candidate that fits is taken, so the fuller row must come first; in the other order
  // the symbol would not appear whenever both fit.
  return ViewThatFits(FitAxes::horizontal, {row(widgetStateSymbolAndWord(*s.state, isLive, scheme)),
                                            row(widgetStateWordAlone(*s.state, isLive, scheme))});
}

}  // namespace

View PowerWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const StatWidgetModel& s = model.stat;

  ViewList rows{widgetHeader(s.status, s.machineName, s.asOfText, scheme), Spacer(0), labelRow(s, labels, scheme),
                widgetStatFigure(s, labels, false, scheme)};
  if (model.caption) {
    // A known peak with no usable reading gives an empty bar and not a missing one, so the rows
    // below keep their place.
    rows.push_back(shareBar(model.share.value_or(0), Theme::color(s.reading.accent(), scheme), c).padding(Edge::top, T::numberToBar));
  }
  ViewList captionItems;
  if (model.caption) captionItems.push_back(widgetCaption(*model.caption, c));
  // The spacer is added in every case, which holds the peak caption at the leading edge and the
  // last hour caption at the trailing edge, even when one of them is absent.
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
