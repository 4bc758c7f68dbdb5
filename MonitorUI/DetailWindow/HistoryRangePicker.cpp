/*
 * Offers the history ranges as a segmented picker bound to the caller's value or, when `drawn` is
 * set, as painted segments with the same labels in the same order, hidden from hit testing and
 * accessibility.
 */
#include "MonitorUI/DetailWindow/HistoryRangePicker.h"

#include "MonitorUI/DetailWindow/DetailSegments.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View HistoryRangePicker::body(BodyContext& cx) const {
  if (drawn) {
    std::vector<std::string> titles;
    int selected = -1;
    for (HistoryRange r : allHistoryRanges) {
      // Read before the title is added, so the count so far is this title's own index: 1 for the
      // hour range, the second in order.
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
