/*
 * Gathers the dropdown's state, the settings and the router's objects into one plain DropdownView,
 * then sets the environment its sections read. body() calls content() at each evaluation, so the
 * view is built afresh from current values. The callbacks in the environment are instead wrapped
 * once by make() and shared by pointer.
 */
#include "Vorbel/Dropdown/DropdownRoot.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Vorbel/Services/Updates.h"

namespace vorbel {

std::optional<bool> thisMachineHasBattery(const std::vector<MachineCardModel>& cards) {
  for (const MachineCardModel& card : cards) {
    if (card.id == MachineID::thisMac()) return card.hasBattery();
  }
  return std::nullopt;
}

DropdownView DropdownRoot::content() const {
  const std::vector<MachineCardModel>& shown = cards->cards();
  const bool isOpen = cards->isOpen();
  // A closed dropdown hands its view no history store.
  DropdownView::Histories histories;
  if (isOpen) {
    for (const MachineCardModel& card : shown) {
      // A machine without a store gets no entry, so its card is drawn without history.
      if (auto store = cards->model().history(card.id)) histories.emplace(card.id, std::move(store));
    }
  }
  // May be null, which counts as a closed panel below.
  const FloatingPanelWindow* panel = router->windows().floatingPanel;
  DropdownView view{
      .cards = shown,
      .labels = LabelMode::both,
      .expanded = cards->expanded(),
      .histories = std::move(histories),
      .icons = icons,
      .actions = actions,
      .readyUpdate = router->updates() ? router->updates()->readyVersion() : std::nullopt,
      .scrolls = true,
      .panelLayouts = FloatingPanelLayoutChoice::choices(settings->floatingPanelLayouts(), thisMachineHasBattery(shown)),
      .isFloatingPanelOpen = panel && panel->isOpen(),
      // Recorded runs belong to real sampling: the mock source shows no run card.
      .review = settings->dataSource() == DataSource::mock ? nullptr : router->review(),
  };
  return view;
}

std::shared_ptr<const DropdownEnvironmentActions> DropdownEnvironmentActions::make(const DropdownActions& actions) {
  // Copied out of `actions`, since the lambdas outlive this call and must not refer to its
  // parameter.
  auto showSpeedTest = actions.showSpeedTest;
  auto showAIModelsSettings = actions.showAIModelsSettings;
  return std::make_shared<const DropdownEnvironmentActions>(DropdownEnvironmentActions{
      .openOllama = std::make_shared<const OpenOllamaKey::Value>(actions.openOllama),
      .showAIModelsSettings = std::make_shared<const OpenAIModelsSettingsKey::Value>(std::function<void()>([showAIModelsSettings] {
        // An action that was not given makes the call do nothing.
        if (showAIModelsSettings) showAIModelsSettings();
      })),
      .showSpeedTest = std::make_shared<const OpenSpeedTestKey::Value>(std::function<void()>([showSpeedTest] {
        if (showSpeedTest) showSpeedTest();
      })),
  });
}

View DropdownRoot::body() const {
  const bool isOpen = cards->isOpen();
  // The temperature unit is the view's identity: after a change of unit the content counts as a
  // new view, not as an update of the old one.
  return View(content())
      .id(ViewId(static_cast<int>(settings->temperatureUnit())))
      .environment<ChartsLiveKey>(isOpen)
      .environment<NumbersRollKey>(true)
      .sharedEnvironment<OpenOllamaKey>(environmentActions->openOllama)
      .sharedEnvironment<OpenAIModelsSettingsKey>(environmentActions->showAIModelsSettings)
      .environment<FitRuleKey>(settings->fitRule())
      .sharedEnvironment<OpenSpeedTestKey>(environmentActions->showSpeedTest);
}

}  // namespace vorbel
