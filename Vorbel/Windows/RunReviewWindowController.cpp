/*
 * Puts the shared review on screen in a window that is built on demand and then reused. Showing by
 * identity lets the review pick the request first, and reaches the window only if the review then
 * has something to display.
 */
#include "Vorbel/Windows/RunReviewWindowController.h"

#include "MonitorUI/Review/RunReviewDetail.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/ViewKit/ScrollView.h"

namespace vorbel {

RunReviewWindowController::RunReviewWindowController(RunReview& review, Environment environment)
    : review_(review), environment_(std::move(environment)) {}

RunReviewWindowController::~RunReviewWindowController() = default;

void RunReviewWindowController::makeWindow() {
  window_ = std::make_unique<DesktopWindow>(std::string(title));
  EnvironmentValues values;
  values.locale = environment_.localeId;
  values.timeZone = environment_.timeZoneId;
  auto* hosting = new HostingView(nullptr, values);
  hosting->setRootView(ScrollView(View(RunReviewDetail{&review_}), {.axis = Axis::vertical, .showsIndicators = true}));
  window_->setContent(hosting);
  window_->setContentSize({720, 760}, true, {520, 360});
  window_->centerOnScreen();
}

void RunReviewWindowController::show() {
  if (!window_) makeWindow();
  review_.setShowsDetails(true);
  window_->show();
}

bool RunReviewWindowController::showRequest(const std::string& identity) {
  review_.showRequest(identity);
  // On false the window is neither built nor raised, though the review has already handled the
  // identity. Both conditions must hold, since show() would turn the details on by itself.
  if (!review_.showsDetails() || !review_.comparison()) return false;
  show();
  return true;
}

}  // namespace vorbel
