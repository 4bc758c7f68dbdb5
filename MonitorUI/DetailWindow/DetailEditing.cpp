#include "MonitorUI/DetailWindow/DetailEditing.h"

#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <limits>

namespace vorbel {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Where each subview goes: lines filled left to right within the width.
template <class Place>
Size flow(double width, double spacing, const LayoutSubviews& subviews, Place&& place) {
  double x = 0, y = 0, lineHeight = 0, widest = 0;
  for (const LayoutSubview& view : subviews) {
    const Size s = view.sizeThatFits(ProposedSize::unspecified());
    if (x > 0 && x + s.width > width) {
      y += lineHeight + spacing;
      x = 0;
      lineHeight = 0;
    }
    place(view, Point{x, y}, s);
    x += s.width + spacing;
    lineHeight = std::max(lineHeight, s.height);
    widest = std::max(widest, x - spacing);
  }
  return {widest, subviews.empty() ? 0 : y + lineHeight};
}

}  // namespace

Size DetailFlowLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  const double width = proposal.width.value_or(infinity);
  const Size used = flow(width, spacing, subviews, [](const LayoutSubview&, Point, Size) {});
  return {proposal.width ? std::min(*proposal.width, used.width) : used.width, used.height};
}

void DetailFlowLayout::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  flow(bounds.size.width, spacing, subviews, [&](const LayoutSubview& view, Point at, Size s) {
    view.place({bounds.origin.x + at.x, bounds.origin.y + at.y}, UnitPoint::topLeading(), ProposedSize{s.width, s.height});
  });
}

View DetailEditHint::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  return View(Text("Drag a chart by its name to move it. Right click a chart to move it up or down.")
                  .font(Font::system(13, FontWeight::medium))
                  .foregroundStyle(c.text2))
      .padding(Edge::trailing, Theme::Detail::hintTrailingRoom)
      .frame(FlexibleFrame{.minHeight = 28});
}

View DetailHiddenTray::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const std::shared_ptr<DetailSelection> s = selection;
  ViewList chips;
  for (const DetailLayoutEntry& entry : s->layout().entries) {
    if (!entry.isHidden) continue;
    const DetailTileID id = entry.id;
    View label = HStack(VerticalAlignment::center, Theme::Detail::chipIconGap,
                        {SymbolSource::image("plus").font(Font::system(12, FontWeight::semibold)).accessibilityHidden(),
                         Text(title(id)).font(Font::system(13, FontWeight::semibold))})
                     .foregroundStyle(c.text1)
                     .padding(Edge::horizontal, Theme::Detail::widthSegmentPaddingX)
                     .frame(FixedFrame{.height = Theme::Spacing::segmentHeight})
                     .background(ShapeStyle(Theme::segmentTrack(env.colorScheme)), Capsule(RoundedCornerStyle::continuous));
    chips.push_back(Button(label, [s, id] { s->changeLayout([id](DetailLayout& l) { l.show(id); }); })
                        .buttonStyle(ButtonStyle::plain)
                        .accessibilityLabel("Show " + title(id))
                        .id(int(id)));
  }
  ViewList rows{Text("Hidden").font(Font::system(13, FontWeight::semibold)).foregroundStyle(c.text1)};
  if (chips.empty())
    rows.push_back(Text("Nothing is hidden. A chart's Hide button puts it here.")
                       .font(Font::system(13, FontWeight::medium))
                       .foregroundStyle(c.text2));
  else
    rows.push_back(CustomLayout(DetailFlowLayout{Theme::Detail::chipGap}, std::move(chips)));
  const Shape tray = RoundedRectangle(12);
  return VStack(HorizontalAlignment::leading, Theme::Detail::trayGap, std::move(rows))
      .padding(size.cardPadding())
      .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
      .background(ShapeStyle(c.cardBg), tray)
      .overlay(tray.strokeBorder(c.text3, StrokeStyle{.lineWidth = 1,
                                                      .dash = {Theme::Detail::dropOutlineDash[0],
                                                               Theme::Detail::dropOutlineDash[1]}}))
      .accessibilityElement(AccessibilityChildBehavior::contain);
}

}  // namespace vorbel
