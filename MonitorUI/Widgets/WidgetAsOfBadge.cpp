/*
 * Draws a one-line capsule holding a clock symbol and the text it is given. The padding and height
 * come before the background, so the capsule fills the padded box, and fixedSize comes last to
 * keep a narrow parent from shortening the text.
 */
#include "MonitorUI/Widgets/WidgetAsOfBadge.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View WidgetAsOfBadge::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  return HStack(VerticalAlignment::center, 3,
                {Image::systemName("clock").font(Font::system(10, FontWeight::semibold)),
                 Text(text).font(Font::system(11, FontWeight::semibold))})
      .foregroundStyle(c.text1)
      .lineLimit(1)
      .padding(Edge::horizontal, 8)
      .frame(FixedFrame{.height = 20})
      .background(Capsule(RoundedCornerStyle::continuous).fill(c.offTint))
      .fixedSize();
}

}  // namespace vorbel
