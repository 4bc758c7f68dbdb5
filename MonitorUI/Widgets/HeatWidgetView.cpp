/*
 * Lays out the heat widget in one of two sizes from a finished model. Both sizes stack rows under
 * a shared header and put the same sensor columns in them; the medium size sets the columns side
 * by side and adds the ribbon and its caption, while the small size stacks them and ends with the
 * fans. The ribbon's geometry is worked out by a separate function, and the drawing code pairs its
 * rectangles with the cells by order. The whole widget is read aloud as one element.
 */
#include "MonitorUI/Widgets/HeatWidgetView.h"

#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Widgets/WidgetTheme.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

#include <algorithm>

namespace vorbel {

namespace {

namespace T = Theme::HeatWidget;
constexpr double kRibbonHeight = 40;

View sensorColumn(const HeatWidgetModel::Sensor& s, bool isLive, LabelMode labels, ColorScheme scheme) {
  ViewList labelRow{CardLabel{s.symbolName, s.label, labels, widgetLabelMetrics}, Spacer(0)};
  if (s.state && s.state->word) {
    std::optional<Color> color;
    // A machine that is not live has its state mark drawn in the secondary text colour; a live one
    // passes no override.
    if (!isLive) color = Theme::colors(scheme).text2;
    // The higher layout priority gives the mark its room before the label when the row is tight.
    labelRow.push_back(View(StateMark{*s.state, std::nullopt, 13, false, 24, 10, color, true}).layoutPriority(1));
  }
  return VStack(HorizontalAlignment::leading, 0,
                {HStack(VerticalAlignment::center, 3, std::move(labelRow)).frame(FixedFrame{.height = 16}),
                 View(ValueText(s.reading.text, T::numberSize, T::unitSize, FontWeight::semibold, FontWeight::semibold,
                                Theme::color(s.reading.numberColor(), scheme), std::nullopt, 2))
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
}

// The flag chooses where the value sits: with the spacer it goes to the far edge of a full row,
// without it the value follows the label closely, as the header needs.
View fanLine(const StatText& fans, bool pushesValue, LabelMode labels, const Theme::Colors& c) {
  ViewList items{CardLabel{"fan", "Fans", labels, widgetLabelMetrics}};
  if (pushesValue) items.push_back(Spacer(0));
  items.push_back(View(ValueText(fans, T::fanLineSize, T::fanLineUnitSize, FontWeight::semibold, FontWeight::semibold, c.text1, c.text3, 2))
                      .layoutPriority(1));
  return HStack(VerticalAlignment::center, 3, std::move(items)).frame(FixedFrame{.height = 16});
}

View ribbon(const HeatWidgetModel& m) {
  // The drawing closure keeps its own copy of the cells, so it does not depend on the model
  // outliving this call.
  return Canvas(m.cells, [cells = m.cells](GraphicsContext& context, Size size) {
           const std::vector<Rect> rects = heatWidgetCellRects(cells, size);
           std::size_t r = 0;
           for (const auto& cell : cells) {
             // Rectangles exist just for filled cells, so the counter moves on only when a cell is
             // drawn. Counting empty cells too would shift the later colours and run past the end
             // of the list.
             if (!cell) continue;
             context.fill(RoundedRectangle(1.5).path(rects[r++]), Shading::color(heatRamp(cell->heat)));
           }
         })
      .frame(FixedFrame{.height = kRibbonHeight})
      .accessibilityHidden();
}

View captionRow(const HeatWidgetModel& m, const Theme::Colors& c) {
  const auto small = [&c](const std::string& text) {
    return Text(text).font(Font::system(11, FontWeight::medium)).foregroundColor(c.text3).lineLimit(1).layoutPriority(1);
  };
  ViewList items{small("12 h ago"), Spacer(0)};
  // The hottest caption goes between two spacers, which keep it apart from the end labels. Without
  // it the row holds just the two time labels.
  if (m.presence == MachineCardModel::Presence::live && m.hottest) {
    items.push_back(small(m.caption));
    items.push_back(Spacer(0));
  }
  items.push_back(small("now"));
  // With no cells the row turns invisible but keeps its height, so the rows above do not move.
  return HStack(VerticalAlignment::center, std::nullopt, std::move(items))
      .frame(FixedFrame{.height = T::captionHeight})
      .opacity(m.hasCells() ? 1 : 0);
}

}  // namespace

// The result skips empty cells and can be shorter than the input, so callers must match it by
// order and not by index.
std::vector<Rect> heatWidgetCellRects(const std::vector<std::optional<Tile05HeatRibbonModel::Cell>>& cells, Size size) {
  // Slot width comes from the fixed slot count and not from the list's length, so a shorter list
  // fills the left part of the ribbon and leaves the rest blank. At 360 wide with 72 slots, each
  // slot is 5 wide and index 10 starts at 50.
  const double slot = size.width / SharedMachine::heatCellCount;
  std::vector<Rect> rects;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i]) continue;
    const double h = cells[i]->height;
    // A slot narrower than the gap gives a width of zero instead of a negative one. A cell 10 high
    // in a drawing 40 high starts at 15.
    rects.push_back({{static_cast<double>(i) * slot, (size.height - h) / 2}, {std::max(slot - T::cellGap, 0.0), h}});
  }
  return rects;
}

View HeatWidgetView::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const HeatWidgetModel& m = model;
  const bool isLive = m.presence == MachineCardModel::Presence::live;
  std::optional<View> headerFans;
  // The medium size has no fan row of its own, so its fans go into the header.
  if (isMedium) headerFans = fanLine(m.fans, false, labels, c);
  ViewList rows{widgetHeader(m.status, m.machineName, m.asOfText, scheme, headerFans), Spacer(0)};
  if (isMedium) {
    rows.push_back(HStack(VerticalAlignment::top, T::columnGap,
                          {sensorColumn(m.cpu, isLive, labels, scheme), sensorColumn(m.gpu, isLive, labels, scheme)}));
    rows.push_back(Spacer(0));
    rows.push_back(ribbon(m));
    rows.push_back(captionRow(m, c));
  } else {
    rows.push_back(sensorColumn(m.cpu, isLive, labels, scheme));
    rows.push_back(Spacer(0));
    rows.push_back(sensorColumn(m.gpu, isLive, labels, scheme));
    rows.push_back(Spacer(0));
    rows.push_back(fanLine(m.fans, true, labels, c));
  }
  // The children are ignored by accessibility and the model's sentence takes their place, so a
  // change to what is shown should be matched there.
  return VStack(HorizontalAlignment::leading, 0, std::move(rows))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(m.spoken());
}

}  // namespace vorbel
