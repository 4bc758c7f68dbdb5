#include "VorbelWidgets/FeedWidgetView.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View FeedWidgetView::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  // SEAM: the widget layout of the content replaces this stand-in once the widget views land.
  return View(Text(entry.content.style.name).foregroundColor(c.text1))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .background(ShapeStyle(c.widgetBg), Rectangle());
}

QImage renderFeedEntry(const FeedEntry& entry, WidgetPointSize size, double scale) {
  RenderOptions options{.scale = scale, .size = Size{size.width, size.height}};
  options.environment.colorScheme = ColorScheme::dark;
  return renderImage(View(FeedWidgetView{entry}), options);
}

}  // namespace vorbel
