#pragma once
// Owns the review window: made on its first showing and kept, it shows the shared review's
// selected request in a vertical scroll view. Main thread only; made once at start-up.
#include <memory>
#include <string>

#include "MonitorModel/Review/RunReview.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Vorbel/Windows/AppWindows.h"

namespace vorbel {

class RunReviewWindowController final : public RunReviewWindow {
 public:
  static constexpr std::string_view title = "Recorded Local AI requests";
  struct Environment {
    std::string localeId = "en_US";
    std::string timeZoneId = "UTC";
  };

  RunReviewWindowController(RunReview& review, Environment environment);
  ~RunReviewWindowController() override;

  void show() override;
  bool showRequest(const std::string& identity) override;

  DesktopWindow* window() { return window_.get(); }

 private:
  void makeWindow();

  RunReview& review_;
  Environment environment_;
  std::unique_ptr<DesktopWindow> window_;
};

}  // namespace vorbel
