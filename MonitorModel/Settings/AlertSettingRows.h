#pragma once
// The switches of the built-in local-AI alerts and floating-panel warnings on the alerts page:
// which are listed, in which order, which are on, and the saved set after one switch flips.
#include <set>
#include <vector>

#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/LocalAI/LocalAIAlert.h"

namespace vorbel {

template <class Alert>
std::set<Alert> settingAlert(Alert alert, bool on, std::set<Alert> saved) {
  if (on) {
    saved.insert(alert);
  } else {
    saved.erase(alert);
  }
  return saved;
}

struct LocalAIAlertRows {
  struct Row {
    LocalAIAlert alert;
    bool isOn = false;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;

  explicit LocalAIAlertRows(const std::set<LocalAIAlert>& saved);
  static std::set<LocalAIAlert> setting(LocalAIAlert alert, bool on, const std::set<LocalAIAlert>& saved) {
    return settingAlert(alert, on, saved);
  }
  bool operator==(const LocalAIAlertRows&) const = default;
};

// Every warning that sends notifications; the thermal warning has no row.
struct PanelWarningAlertRows {
  struct Row {
    FloatingPanelWarning warning;
    bool isOn = false;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;

  explicit PanelWarningAlertRows(const std::set<FloatingPanelWarning>& saved);
  static std::set<FloatingPanelWarning> setting(FloatingPanelWarning warning, bool on,
                                                const std::set<FloatingPanelWarning>& saved) {
    return settingAlert(warning, on, saved);
  }
  bool operator==(const PanelWarningAlertRows&) const = default;
};

}  // namespace vorbel
