#pragma once
// One setting the settings search finds, and at the same time the definition of the row that
// shows it: the row, its search hit, its ring and its focus stop all carry `id`.
#include <string>
#include <vector>

#include "MonitorModel/Settings/SettingsPage.h"
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"
#include "ZidedezUzar/LocalAI/LocalAIAlert.h"
#include "ZidedezUzar/LocalAI/OllamaSetting.h"

namespace vorbel {

struct SettingsEntry {
  std::string id;
  std::string title;
  std::string subtitle;
  SettingsPage page = SettingsPage::general;
  std::vector<std::string> keywords;

  // Page entries' ids begin with "page.".
  bool isPage() const { return id.starts_with("page."); }

  bool operator==(const SettingsEntry&) const = default;

  // One entry per page, stat, warning, alert or Ollama setting.
  static SettingsEntry forPage(SettingsPage page);
  static SettingsEntry menuBarItem(MenuBarItem item);
  static SettingsEntry floatingPanelItem(const FloatingPanelItem& item);
  static SettingsEntry panelWarningAlert(FloatingPanelWarning warning);
  static SettingsEntry localAIAlert(LocalAIAlert alert);
  static SettingsEntry ollamaSetting(OllamaSetting setting);

  // The fixed entries, each built once on first use.
  static const SettingsEntry& openAtLogin();
  static const SettingsEntry& temperature();
  static const SettingsEntry& labels();
  static const SettingsEntry& floatingPanelShow();
  static const SettingsEntry& floatingPanelLayout();
  static const SettingsEntry& floatingPanelSize();
  static const SettingsEntry& floatingPanelShape();
  static const SettingsEntry& floatingPanelLabels();
  static const SettingsEntry& floatingPanelHeatFilter();
  static const SettingsEntry& floatingPanelShowName();
  static const SettingsEntry& floatingPanelReset();
  static const SettingsEntry& fitTightAbove();
  static const SettingsEntry& fitKeepFree();
  static const SettingsEntry& fitCheckSize();
  static const SettingsEntry& fitCheckContext();
  static const SettingsEntry& gpuLimit();
  static const SettingsEntry& speedTest();
  static const SettingsEntry& extraRunnerPorts();
  static const SettingsEntry& watchOllama();
  static const SettingsEntry& hotChip();
  static const SettingsEntry& memoryPressureAlert();
  static const SettingsEntry& memoryGrowthAlert();
  static const SettingsEntry& sleepCutShortAlert();
  static const SettingsEntry& alertRules();
  static const SettingsEntry& widgetStyles();
  static const SettingsEntry& checkAutomatically();
  static const SettingsEntry& checkNow();
  static const SettingsEntry& shareUsage();
  static const SettingsEntry& sendFeedback();
  static const SettingsEntry& copyDiagnostics();
  static const SettingsEntry& quit();
};

}  // namespace vorbel
