#include "MonitorUI/DetailWindow/HistoryRangePicker.h"

#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View paintedSegments(const std::vector<std::string>& titles, int selected, double paddingX, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList segments;
  for (int i = 0; i < int(titles.size()); ++i) {
    const bool on = i == selected;
    View segment = Text(titles[std::size_t(i)])
                       .font(Font::system(13, FontWeight::semibold))
                       .foregroundStyle(on ? Theme::segmentTextSelected(scheme) : c.text2)
                       .padding(Edge::horizontal, paddingX)
                       .frame(FixedFrame{.height = Theme::Spacing::segmentHeight});
    if (on) segment = segment.background(Theme::segmentSelected(scheme), RoundedRectangle(6));
    segments.push_back(std::move(segment));
  }
  return HStack(VerticalAlignment::center, Theme::Spacing::segmentGap, std::move(segments))
      .padding(Theme::Spacing::segmentInset)
      .background(Theme::segmentTrack(scheme), RoundedRectangle(Theme::Radius::segmentTrack))
      .fixedSize();
}

View HistoryRangePicker::body(BodyContext& cx) const {
  if (drawn) {
    std::vector<std::string> titles;
    int selected = -1;
    for (HistoryRange r : allHistoryRanges) {
      if (r == range.get()) selected = int(titles.size());
      titles.push_back(label(r));
    }
    return paintedSegments(titles, selected, Theme::Spacing::segmentPaddingX, cx.environment().colorScheme)
        .allowsHitTesting(false)
        .accessibilityHidden();
  }
  std::vector<std::pair<HistoryRange, std::string>> options;
  for (HistoryRange r : allHistoryRanges) options.emplace_back(r, label(r));
  return Picker("History range", range, std::move(options), PickerStyle::segmented).fixedSize();
}

}  // namespace vorbel
