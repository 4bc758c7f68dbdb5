#pragma once
// What the detail window hosts: the machine's charts, or, while recorded requests are loaded
// and the user picked them, the recorded-request review in their place. Above either sits the
// notice that a clicked slowdown notification's request is no longer open, and the picker
// between the two while a recording is loaded.
#include "MonitorModel/Review/RunReview.h"
#include "MonitorUI/DetailWindow/DetailView.h"

#include <memory>
#include <string_view>

namespace vorbel {

struct RunDetailRoot {
  static constexpr std::string_view unavailableNotice =
      "The request from this notification is no longer open. Reopen its recording in Settings, AI models.";
  static constexpr std::string_view pickerTitle = "Details";
  static constexpr std::string_view machineChoice = "System monitor";
  static constexpr std::string_view reviewChoice = "Recorded requests";

  // Where the user left the review, kept past the window's views.
  struct ReviewPlace {
    std::shared_ptr<ScrollPosition> scrollPosition = std::make_shared<ScrollPosition>();
    std::shared_ptr<int> sample = std::make_shared<int>(0);
    bool operator==(const ReviewPlace&) const = default;
  };

  std::shared_ptr<DetailSelection> selection;
  std::shared_ptr<ScrollPosition> scrollPosition;
  RunReview* review = nullptr;  // absent: only the machine's charts
  ReviewPlace reviewPlace;

  View body() const;
  bool operator==(const RunDetailRoot&) const = default;
};

}  // namespace vorbel
