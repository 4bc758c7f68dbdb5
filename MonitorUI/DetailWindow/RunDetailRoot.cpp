/*
 * Stacks the detail window from top to bottom: an optional notice, an optional picker, then either
 * the recorded review or the machine's charts. What appears is decided from the RunReview object
 * each time body runs, and the Dismiss button and the picker write back to that same object. The
 * null checks on review come first, so the row helpers are reached only with a real pointer.
 */
#include "MonitorUI/DetailWindow/RunDetailRoot.h"

#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Review/RunReviewDetail.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Text.h"

#include <limits>

namespace vorbel {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();

View noticeRow(RunReview* review) {
  return HStack(VerticalAlignment::center, 12,
                {Label(std::string(RunDetailRoot::unavailableNotice), "info.circle"), Spacer(0),
                 keyboardStop(Button("Dismiss", [review] { review->setUnavailableNotice(false); }), "Dismiss")})
      .padding(10);
}

View reviewPicker(RunReview* review) {
  // The binding goes straight to the review, so the picker has no copy of the choice that could
  // drift from it.
  Binding<bool> showsDetails([review] { return review->showsDetails(); },
                             [review](bool on) { review->setShowsDetails(on); });
  return Picker(std::string(RunDetailRoot::pickerTitle), showsDetails,
                {{false, std::string(RunDetailRoot::machineChoice)}, {true, std::string(RunDetailRoot::reviewChoice)}},
                PickerStyle::segmented)
      .frame(FlexibleFrame{.maxWidth = 380})
      .padding(8);
}
}  // namespace

View RunDetailRoot::body() const {
  ViewList rows;
  if (review && review->unavailableNotice()) rows.push_back(noticeRow(review));
  const bool hasComparison = review && review->comparison();
  if (hasComparison) rows.push_back(reviewPicker(review));
  // A loaded comparison is required as well as the user's choice: once it is gone the picker is
  // gone too, and the charts return even if showsDetails is still true.
  if (hasComparison && review->showsDetails()) {
    rows.push_back(ScrollView(View(RunReviewDetail{review, reviewPlace.sample}),
                              {.axis = Axis::vertical, .showsIndicators = true, .position = reviewPlace.scrollPosition})
                       .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity}));
  } else {
    rows.push_back(View(DetailWindowRoot{selection, scrollPosition}));
  }
  // The dark colours are looked up by name and the scheme is set on the whole stack, so the
  // background and the content agree whatever the system uses.
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  return VStack(HorizontalAlignment::center, 0, std::move(rows))
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(c.chartWell)
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
