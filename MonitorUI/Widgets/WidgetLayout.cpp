/*
 * Picks and arranges the view for a finished WidgetContent. WidgetLayout::body shows the stopped
 * view when there is one and otherwise goes through layoutView, which hands the per-layout models
 * to their own views and draws the small, medium and large layouts from machine cards. The large
 * layout adds WidgetHourGrid under its first card. WidgetChrome stands apart: it wraps a view that
 * is already made in the look of a widget.
 */
#include "MonitorUI/Widgets/WidgetLayout.h"

#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/Cards/MachineCardCompact.h"
#include "MonitorUI/Charts/Sparkline.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/Widgets/CoresWidgetView.h"
#include "MonitorUI/Widgets/HeatWidgetView.h"
#include "MonitorUI/Widgets/MemoryWidgetView.h"
#include "MonitorUI/Widgets/PowerWidgetView.h"
#include "MonitorUI/Widgets/StatWidgetView.h"
#include "MonitorUI/Widgets/WidgetAsOfBadge.h"
#include "MonitorUI/Widgets/WidgetStoppedView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"

#include <algorithm>

namespace vorbel {

namespace {

using Case = WidgetStyle::Layout::Case;

// The rows come from the built-in general panel layout, whatever the variant.
View card(const MachineCardModel& model, MachineCardVariant variant, LabelMode labels) {
  MachineCard view;
  view.model = model;
  view.variant = variant;
  view.labels = labels;
  view.rowLayout = definition(FloatingPanelBuiltIn::general);
  return view;
}

// Draws nothing when the model is missing, as it is when the style has no machines. The caller has
// to name T, since it cannot be deduced from a lambda passed as a std::function.
template <class T>
View inset(const std::optional<T>& model, const std::function<View(const T&)>& draw) {
  return model ? draw(*model).padding(WidgetLayout::inset) : View();
}

// The rings are scaled as a finished drawing and then framed to the widget's size. The badge is
// overlaid afterwards, so its text keeps its size however small the rings get. The closure holds
// its own copies of both values, so it does not depend on this function's locals.
View ringsView(const WidgetContent& content) {
  std::optional<RingsModel> rings = content.rings();
  if (!rings) return View();
  std::optional<std::string> asOf = content.cards.front().asOfText;
  return GeometryReader([rings = *rings, asOf](const GeometryProxy& proxy) {
    View drawn = View(Tile07Rings{rings}).scaleEffect(WidgetLayout::ringsScale(proxy.size))
                     .frame(FixedFrame{.width = proxy.size.width, .height = proxy.size.height});
    if (asOf) drawn = drawn.overlay(View(WidgetAsOfBadge{*asOf}).padding(Edge::bottom, 6), Alignment::bottom());
    return drawn;
  });
}

// Needs at least one card, which layoutView checks first. The first machine is told by its id, not
// its position, so the ids within a style have to differ: a repeated one would get a second hour
// grid and no rule above it.
View largeView(const WidgetContent& content, LabelMode labels, const Theme::Colors& c) {
  const MachineID& firstID = content.cards.front().id;
  return VStack(HorizontalAlignment::center, Theme::Widget::largeGap,
                {ForEach(content.cards, [](const MachineCardModel& m) { return m.id.rawValue; },
                         [&](const MachineCardModel& m) {
                           const bool isFirst = m.id == firstID;
                           ViewList stack{card(m, MachineCardVariant::compact, labels), CompactGap(),
                                          MachineCardCompactFooter{m, labels}};
                           if (isFirst) stack.push_back(WidgetHourGrid{content.hours});
                           View group = VStack(HorizontalAlignment::leading, 0, std::move(stack))
                                            .frame(FlexibleFrame{.maxHeight = kInfinity, .alignment = Alignment::top()});
                           if (isFirst) return group;
                           return VStack(HorizontalAlignment::center, Theme::Widget::largeGap,
                                         {Rectangle().fill(c.widgetDivider).frame(FixedFrame{.height = Theme::Widget::largeRuleHeight}), group});
                         })});
}

// The switch returns for layouts with a model or view of their own; small, medium and large fall
// out of it and need a card. Rings alone gets no inset here, because ringsScale already leaves a
// margin.
View layoutView(const WidgetContent& content, LabelMode labels, const Theme::Colors& c) {
  const WidgetStyle::Layout& layout = content.style.layout;
  const bool isMedium = layout.size == WidgetStyle::Size::medium;
  switch (layout.kind) {
    case Case::stat: return inset<StatWidgetModel>(content.stat, [&](const auto& m) { return StatWidgetView{m, labels}; });
    case Case::memory: return inset<MemoryWidgetModel>(content.memory, [&](const auto& m) { return MemoryWidgetView{m, isMedium}; });
    case Case::heat: return inset<HeatWidgetModel>(content.heat, [&](const auto& m) { return HeatWidgetView{m, isMedium, labels}; });
    case Case::cores: return inset<CoresWidgetModel>(content.cores, [](const auto& m) { return CoresWidgetView{m}; });
    case Case::power: return inset<PowerWidgetModel>(content.power, [&](const auto& m) { return PowerWidgetView{m, labels}; });
    case Case::rings: return ringsView(content);
    case Case::small:
    case Case::medium:
    case Case::large: break;
  }
  if (content.cards.empty()) return View();
  if (layout.kind == Case::large) return largeView(content, labels, c).padding(WidgetLayout::inset);
  const auto variant = layout.kind == Case::small ? MachineCardVariant::tiny : MachineCardVariant::compact;
  return card(content.cards.front(), variant, labels).padding(WidgetLayout::inset);
}

View hourCell(const StatWidgetModel& m, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  const CardReading& r = m.reading;
  View line = HStack(VerticalAlignment::firstTextBaseline, 4,
                     {Text(label(m.stat)).foregroundColor(c.text3).layoutPriority(1), Spacer(0),
                      Text(r.text.number + r.text.unit).foregroundColor(Theme::color(r.numberColor(), scheme)).monospacedDigit().layoutPriority(1)})
                  .font(Font::system(11, FontWeight::medium))
                  .lineLimit(1);
  View spark = Sparkline(m.lastHour, StatWidgetModel::lastHourPoints, Theme::color(r.accent(), scheme), 1.5, m.lineIsFlat())
                   .body()
                   .frame(FlexibleFrame{.maxHeight = kInfinity});
  return VStack(HorizontalAlignment::leading, 4, {line, spark}).frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity});
}

}  // namespace

// With a box of 150, a widget of 114 by 200 gives 114 - 24 = 90 and a scale of 0.6; from a shorter
// side of 174 up the scale stays at 1. A shorter side of 24 or less gives 0 rather than a negative
// scale.
double WidgetLayout::ringsScale(vorbel::Size size) {
  const double side = std::min(size.width, size.height) - 24;
  return side <= 0 ? 0 : std::min(side / Theme::Rings::boxSize, 1.0);
}

View WidgetLayout::body(BodyContext&) const {
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  View drawn = content.stopped ? View(WidgetStoppedView{*content.stopped, content.firstMachineName()}).padding(inset)
                               : layoutView(content, labels, c);
  // The age needs a live first machine and the stopped view an offline one, so the two do not meet
  // and the stopped view is drawn at full opacity.
  const bool isOld = content.age && content.age->isOld;
  return drawn.frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .opacity(isOld ? oldOpacity : 1)
      .colorScheme(ColorScheme::dark);
}

View WidgetHourGrid::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList rows{Text("Last hour").font(Font::system(11, FontWeight::medium)).foregroundColor(c.text3)};
  // Two cells to a row: the four grid stats give indices 0 and 1, then 2 and 3. With an odd count
  // the last row holds a single cell, which may spread over the full width.
  for (std::size_t i = 0; i < models.size(); i += 2) {
    ViewList cells;
    for (std::size_t j = i; j < std::min(i + 2, models.size()); ++j)
      cells.push_back(hourCell(models[j], scheme).id(ViewId(static_cast<int>(models[j].stat))));
    rows.push_back(HStack(VerticalAlignment::center, 16, std::move(cells)).frame(FlexibleFrame{.maxHeight = kInfinity}));
  }
  return VStack(HorizontalAlignment::leading, 8, std::move(rows))
      .padding(Edge::top, 10)
      .frame(FlexibleFrame{.maxHeight = kInfinity, .alignment = Alignment::top()});
}

// Widgets are always dark, whatever the scheme around the picture.
View WidgetChrome::body(BodyContext&) const {
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  const Shape shape = RoundedRectangle(Theme::Radius::widget);
  const Theme::Shadow& shadow = Theme::Shadow::widget;
  // The order matters: the frame comes first so that background and border follow the widget's
  // size, and the shadow comes after the clip, which would otherwise cut it off.
  return content.frame(FixedFrame{.width = size.width, .height = size.height})
      .background(shape.fill(c.widgetBg))
      .overlay(shape.strokeBorder(c.widgetBorder, StrokeStyle{.lineWidth = 0.5, .miterLimit = 10}))
      .clipShape(shape)
      .shadow(shadow.color(), shadow.radius, 0, shadow.y)
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
