#pragma once
// The settings section of the recorded request review: live runner activity, the pinned
// speed, slowdown notices, the folder to review or follow, the isolation confirmation, closing
// the review and the review's status line, as a settings group of the settings window's own
// switch and button rows. It keeps nothing: every row reads the shared review and every control
// calls into it.
#include "MonitorModel/Review/RunReview.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct RunReviewSettings {
  struct Row {
    enum class Kind { toggle, button, warning };
    Kind kind = Kind::toggle;
    std::string identifier;  // the control's: "run.live", "run.import"...; empty for the warning
    std::string title;
    std::string subtitle;
    bool isOn = false;        // a switch's state
    bool enabled = true;
    std::string buttonTitle;  // a button row's button
    std::function<void(bool)> toggle;
    std::function<void()> press;
    std::string rowIdentifier;  // a button row's own, which a search pick marks
  };
  static constexpr std::string_view groupTitle = "Local AI performance";
  static constexpr std::string_view groupSubtitle = "Review finished requests or watch a running server.";

  RunReview* review = nullptr;

  // The rows shown now, in order.
  static std::vector<Row> rows(RunReview& review);
  View body(BodyContext& cx) const;
  bool operator==(const RunReviewSettings&) const = default;
};

}  // namespace vorbel
