#include "Vorbel/Dropdown/DropdownRoot.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Vorbel/Dropdown/DropdownView.h"

namespace vorbel {

std::optional<bool> thisMachineHasBattery(const MachineBoard& board) {
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  if (!entry || entry->status != MachineStatus::live || !entry->snapshot) return std::nullopt;
  return entry->snapshot->battery.has_value();
}

View DropdownRoot::body() const {
  const bool isOpen = cards->isOpen();
  const FloatingPanelWindow* panel = router->windows().floatingPanel;
  DropdownView view{
      .actions = actions,
      .readyUpdate = std::nullopt,
      .scrolls = true,
      // The board is read only while open: a closed dropdown is not drawn again per sample.
      .panelLayouts = FloatingPanelLayoutChoice::choices(
          settings->floatingPanelLayouts(), isOpen ? thisMachineHasBattery(cards->model().board()) : std::nullopt),
      .isFloatingPanelOpen = panel && panel->isOpen(),
  };
  auto showSpeedTest = actions.showSpeedTest;
  return View(std::move(view))
      .id(ViewId(static_cast<int>(settings->temperatureUnit())))
      .environment<ChartsLiveKey>(isOpen)
      .environment<NumbersRollKey>(true)
      .environment<OpenSpeedTestKey>(std::function<void()>([showSpeedTest] {
        if (showSpeedTest) showSpeedTest();
      }));
}

}  // namespace vorbel
