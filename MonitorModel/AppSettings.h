#pragma once
// The user's settings: one observable property per setting, each backed by one key of the
// defaults store. Every key is read at construction, with defaults, bounds and the one-time
// moves of legacy keys, and again when another copy of the app changes it on disk; a key is
// written each time its property is set, also when the value did not change, while followers
// hear only of real changes. The store
// writes its file atomically and logs a write that fails. Lives on the main thread.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorModel/DataSource.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Observable.h"
#include "ZidedezUzar/Board/AlertRule.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"
#include "ZidedezUzar/Layouts/DetailLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/Layouts/MenuBarLabels.h"
#include "ZidedezUzar/Layouts/MenuBarLayout.h"
#include "ZidedezUzar/LocalAI/FitRule.h"
#include "ZidedezUzar/LocalAI/LocalAIAlert.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

class AppSettings : public Observable {
 public:
  // The defaults keys.
  struct Keys {
    static constexpr std::string_view labelMode = "labelMode";
    static constexpr std::string_view menuBarLayout = "menuBarLayout";
    static constexpr std::string_view menuBarStyle = "menuBarStyle";  // legacy: read once, removed
    static constexpr std::string_view floatingPanelLayouts = "floatingPanelLayouts";
    static constexpr std::string_view floatingPanelTopLeft = "floatingPanelTopLeft";  // legacy
    static constexpr std::string_view floatingPanelFirstRunPending = "floatingPanelFirstRunPending";
    static constexpr std::string_view temperatureUnit = "temperatureUnit";
    static constexpr std::string_view alertsHotChip = "alertsHotChip";
    static constexpr std::string_view alertsMemoryPressure = "alertsMemoryPressure";
    static constexpr std::string_view alertsPanelWarnings = "alertsPanelWarnings";
    static constexpr std::string_view alertRules = "alertRules";
    static constexpr std::string_view alertsSleepCutShort = "alertsSleepCutShort";
    static constexpr std::string_view alertsLocalAI = "alertsLocalAI";
    static constexpr std::string_view alertsMemoryGrowth = "alertsMemoryGrowth";
    static constexpr std::string_view watchesOllama = "watchesOllama";
    static constexpr std::string_view sharesUsage = "sharesUsage";
    static constexpr std::string_view extraRunnerPorts = "extraRunnerPorts";
    static constexpr std::string_view fitTightAbove = "fitTightAbove";
    static constexpr std::string_view fitKeepFree = "fitKeepFree";
    static constexpr std::string_view detailChartSize = "detailChartSize";
    static constexpr std::string_view detailLayout = "detailLayout";
  };

  // Reads every setting; writes only the moved menu-bar layout and floating-panel layouts.
  // `arguments` are the launch arguments (program path first); `localeId` decides the
  // temperature unit when none is stored.
  AppSettings(DefaultsStore& defaults, const std::vector<std::string>& arguments,
              const std::string& localeId);

  // The one-time copy of the whole legacy domain into the current one, when the current one
  // is empty; run before construction. Answers whether it copied.
  static bool migrateDefaults(DefaultsStore& current, std::string_view legacyDomain);

  DefaultsStore& defaults() const { return defaults_; }

  // Called when the settings file may have changed on disk (another copy of the app saved it):
  // the settings it changed are taken in as if set here, without writing them back; followers
  // hear of real changes. A setting changed here since and not yet saved stays as it is.
  void takeInChangesOnDisk();
  DataSource dataSource() const { return dataSource_; }

  MenuBarLabels menuBarLabels() const { return menuBarLabels_.get(); }
  void setMenuBarLabels(MenuBarLabels value) { menuBarLabels_.set(value); }
  const MenuBarLayout& menuBarLayout() const { return menuBarLayout_.get(); }
  void setMenuBarLayout(MenuBarLayout value) { menuBarLayout_.set(std::move(value)); }
  const FloatingPanelLayouts& floatingPanelLayouts() const { return floatingPanelLayouts_.get(); }
  void setFloatingPanelLayouts(FloatingPanelLayouts value) {
    floatingPanelLayouts_.set(std::move(value));
  }
  // In-place changes tell followers without comparing, then write the key.
  template <class Change>
  void changeFloatingPanelLayouts(Change&& change) {
    floatingPanelLayouts_.modify(std::forward<Change>(change));
  }
  bool floatingPanelFirstRunPending() const { return floatingPanelFirstRunPending_.get(); }
  void setFloatingPanelFirstRunPending(bool value) { floatingPanelFirstRunPending_.set(value); }

  // Setting it also sets the process-wide unit, every time.
  TemperatureUnit temperatureUnit() const { return temperatureUnit_.get(); }
  void setTemperatureUnit(TemperatureUnit value);

  bool alertsHotChip() const { return alertsHotChip_.get(); }
  void setAlertsHotChip(bool value) { alertsHotChip_.set(value); }
  bool alertsMemoryPressure() const { return alertsMemoryPressure_.get(); }
  void setAlertsMemoryPressure(bool value) { alertsMemoryPressure_.set(value); }
  const std::set<FloatingPanelWarning>& alertsPanelWarnings() const {
    return alertsPanelWarnings_.get();
  }
  void setAlertsPanelWarnings(std::set<FloatingPanelWarning> value) {
    alertsPanelWarnings_.set(std::move(value));
  }
  const std::vector<AlertRule>& alertRules() const { return alertRules_.get(); }
  void setAlertRules(std::vector<AlertRule> value) { alertRules_.set(std::move(value)); }
  template <class Change>
  void changeAlertRules(Change&& change) {
    alertRules_.modify(std::forward<Change>(change));
  }
  bool alertsSleepCutShort() const { return alertsSleepCutShort_.get(); }
  void setAlertsSleepCutShort(bool value) { alertsSleepCutShort_.set(value); }
  const std::set<LocalAIAlert>& alertsLocalAI() const { return alertsLocalAI_.get(); }
  void setAlertsLocalAI(std::set<LocalAIAlert> value) { alertsLocalAI_.set(std::move(value)); }
  bool alertsMemoryGrowth() const { return alertsMemoryGrowth_.get(); }
  void setAlertsMemoryGrowth(bool value) { alertsMemoryGrowth_.set(value); }

  bool watchesOllama() const { return watchesOllama_.get(); }
  void setWatchesOllama(bool value) { watchesOllama_.set(value); }
  bool sharesUsage() const { return sharesUsage_.get(); }
  void setSharesUsage(bool value) { sharesUsage_.set(value); }

  // Setters store what they are given: bounds apply when read at construction and in fitRule().
  const std::vector<std::int64_t>& extraRunnerPorts() const { return extraRunnerPorts_.get(); }
  void setExtraRunnerPorts(std::vector<std::int64_t> value) {
    extraRunnerPorts_.set(std::move(value));
  }
  int fitTightAbovePercent() const { return fitTightAbovePercent_.get(); }
  void setFitTightAbovePercent(int value) { fitTightAbovePercent_.set(value); }
  int fitKeepFreeGB() const { return fitKeepFreeGB_.get(); }
  void setFitKeepFreeGB(int value) { fitKeepFreeGB_.set(value); }
  // Each field falls back to its default when the setting is out of bounds.
  FitRule fitRule() const { return FitRule(fitTightAbovePercent(), fitKeepFreeGB()); }

  DetailChartSize detailChartSize() const { return detailChartSize_.get(); }
  void setDetailChartSize(DetailChartSize value) { detailChartSize_.set(value); }
  const DetailLayout& detailLayout() const { return detailLayout_.get(); }
  void setDetailLayout(DetailLayout value) { detailLayout_.set(std::move(value)); }
  template <class Change>
  void changeDetailLayout(Change&& change) {
    detailLayout_.modify(std::forward<Change>(change));
  }

 private:
  // One setting: its value, followed by observers, and the key it is written to.
  template <class T>
  class Stored {
   public:
    using Encode = DefaultsStore::Value (*)(const T&);
    Stored(AppSettings& owner, std::string_view key, Encode encode, T initial)
        : defaults_(owner.defaults_), key_(key), encode_(encode),
          value_(owner.registrar(), std::move(initial)) {}

    std::string_view key() const { return key_; }
    const T& get() const { return value_.get(); }
    // A value the store holds already: followers hear of it, nothing is written.
    void takeIn(T value) { value_.set(std::move(value)); }
    void set(T value) {
      write(value);
      value_.set(std::move(value));
    }
    template <class Change>
    void modify(Change&& change) {
      value_.modify(std::forward<Change>(change));
      write(value_.get());
    }

   private:
    void write(const T& value) { defaults_.set(key_, encode_(value)); }

    DefaultsStore& defaults_;
    std::string_view key_;
    Encode encode_;
    Observed<T> value_;
  };

  struct Loaded;
  AppSettings(DefaultsStore& defaults, DataSource dataSource, std::string localeId, Loaded loaded);
  static Loaded load(DefaultsStore& defaults, const std::string& localeId);
  // The one-time moves of legacy keys, which write the keys they move to.
  static void moveLegacyKeys(DefaultsStore& defaults);
  // Every setting as the store holds it, with defaults and bounds; writes nothing.
  static Loaded read(const DefaultsStore& defaults, const std::string& localeId);

  DefaultsStore& defaults_;
  const DataSource dataSource_;
  const std::string localeId_;
  Stored<MenuBarLabels> menuBarLabels_;
  Stored<MenuBarLayout> menuBarLayout_;
  Stored<FloatingPanelLayouts> floatingPanelLayouts_;
  Stored<bool> floatingPanelFirstRunPending_;
  Stored<TemperatureUnit> temperatureUnit_;
  Stored<bool> alertsHotChip_;
  Stored<bool> alertsMemoryPressure_;
  Stored<std::set<FloatingPanelWarning>> alertsPanelWarnings_;
  Stored<std::vector<AlertRule>> alertRules_;
  Stored<bool> alertsSleepCutShort_;
  Stored<std::set<LocalAIAlert>> alertsLocalAI_;
  Stored<bool> alertsMemoryGrowth_;
  Stored<bool> watchesOllama_;
  Stored<bool> sharesUsage_;
  Stored<std::vector<std::int64_t>> extraRunnerPorts_;
  Stored<int> fitTightAbovePercent_;
  Stored<int> fitKeepFreeGB_;
  Stored<DetailChartSize> detailChartSize_;
  Stored<DetailLayout> detailLayout_;
};

}  // namespace vorbel
