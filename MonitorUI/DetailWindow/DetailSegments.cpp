/*
 * Builds segmented controls by nesting. One look function styles a label, a button wrapper or the
 * painted variant uses it for each segment, and the track lays the finished segments in a row.
 * Nothing is stored here, so the caller passes the selected state on every build.
 */
#include "MonitorUI/DetailWindow/DetailSegments.h"

#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {
// Equals the track's radius of 8 less its inset of 2, so the fill's corners run parallel to the
// track's.
constexpr double selectedRadius = 6;
}

View detailSegmentLook(View label, bool selected, double paddingX, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  View segment = label.font(Font::system(13, FontWeight::semibold))
                     .foregroundStyle(selected ? Theme::segmentTextSelected(scheme) : c.text2)
                     .padding(Edge::horizontal, paddingX)
                     .frame(FixedFrame{.height = Theme::Spacing::segmentHeight});
  // Comes after the padding and frame, so the fill covers the whole segment: a 40 pt label with 12
  // pt padding gets a 64 by 28 pt fill.
  if (selected)
    segment = segment.background(Theme::segmentSelected(scheme), RoundedRectangle(selectedRadius, RoundedCornerStyle::continuous));
  return segment;
}

View detailSegmentTrack(ViewList segments, ColorScheme scheme) {
  // Padding precedes the background, so the track reaches 2 pt past the segments and stands 32 pt
  // high.
  return HStack(VerticalAlignment::center, Theme::Spacing::segmentGap, std::move(segments))
      .arrowKeysSelect(Axis::horizontal)
      .padding(Theme::Spacing::segmentInset)
      .background(Theme::segmentTrack(scheme), RoundedRectangle(Theme::Radius::segmentTrack, RoundedCornerStyle::continuous))
      .fixedSize();
}

View detailSegmentButton(View label, bool selected, double paddingX, ColorScheme scheme, std::string accessibilityLabel,
                         std::string stop, std::function<void()> action) {
  // The rectangular content shape makes the padding clickable too, even on an unselected segment,
  // which has no fill.
  View button = keyboardStop(Button(detailSegmentLook(std::move(label), selected, paddingX, scheme).contentShape(Rectangle()),
                                    std::move(action))
                                 .buttonStyle(ButtonStyle::plain),
                             std::move(stop))
                    .accessibilityLabel(std::move(accessibilityLabel));
  return selected ? button.accessibilityAddTraits(AccessibilityTrait::isSelected) : button;
}

View paintedSegments(const std::vector<std::string>& titles, int selected, double paddingX, ColorScheme scheme) {
  ViewList segments;
  // With `selected` at -1, or past the last title, no index matches and no segment is filled.
  for (int i = 0; i < int(titles.size()); ++i)
    segments.push_back(detailSegmentLook(Text(titles[std::size_t(i)]), i == selected, paddingX, scheme));
  return detailSegmentTrack(std::move(segments), scheme);
}

}  // namespace vorbel
