/*
 * Lays an entry's content over the widget background, sets it in a rounded, bordered frame and
 * renders that to an image. The spoken text is taken from the same content.
 */
#include "VorbelWidgets/FeedWidgetView.h"

#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/Widgets/WidgetLayout.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"

namespace vorbel {

View FeedWidgetView::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  // The unbounded maximum size lets the background fill the whole widget, not just the area the
  // layout needs.
  return View(WidgetLayout{entry.content, LabelMode::both})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .background(ShapeStyle(c.widgetBg), Rectangle());
}

// The first model present wins, in the order tested here; "Vorbel" remains when there is no
// machine name either.
std::string spokenText(const WidgetContent& content) {
  if (content.stat) return content.stat->spoken();
  if (content.cores) return content.cores->spoken();
  if (content.power) return content.power->spoken();
  if (content.memory) return content.memory->spoken();
  if (content.heat) return content.heat->spoken();
  return content.firstMachineName().value_or("Vorbel");
}

QImage renderFeedEntry(const FeedEntry& entry, WidgetPointSize size, double scale) {
  // The host's container: the widget's rounded shape and hairline border.
  const Shape shape = RoundedRectangle(Theme::Radius::widget);
  // The border is overlaid after the clip, so it lies on top of the content's cut edge.
  const View container = View(FeedWidgetView{entry})
                             .frame(FixedFrame{.width = size.width, .height = size.height})
                             .clipShape(shape)
                             .overlay(shape.strokeBorder(Theme::colors(ColorScheme::dark).widgetBorder, StrokeStyle{.lineWidth = 0.5}));
  RenderOptions options{.scale = scale, .size = Size{size.width, size.height}};
  // body() takes its colours from this environment, while the border colour above is picked
  // directly; both must name the same scheme.
  options.environment.colorScheme = ColorScheme::dark;
  return renderImage(container, options);
}

}  // namespace vorbel
