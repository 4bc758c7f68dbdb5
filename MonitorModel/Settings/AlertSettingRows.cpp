/*
 * Builds one switch row per case in allCases order, on when the saved set contains it; warnings
 * that send no notification are skipped even if saved.
 */
#include "MonitorModel/Settings/AlertSettingRows.h"

namespace vorbel {

LocalAIAlertRows::LocalAIAlertRows(const std::set<LocalAIAlert>& saved) {
  for (LocalAIAlert alert : allCases<LocalAIAlert>()) rows.push_back({alert, saved.contains(alert)});
}

PanelWarningAlertRows::PanelWarningAlertRows(const std::set<FloatingPanelWarning>& saved) {
  for (FloatingPanelWarning warning : allCases<FloatingPanelWarning>()) {
    if (sendsNotification(warning)) rows.push_back({warning, saved.contains(warning)});
  }
}

}  // namespace vorbel
