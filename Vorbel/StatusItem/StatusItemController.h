#pragma once
// The application's item in the system tray: it shows this machine's readings and opens or
// closes the dropdown under itself when clicked. It sets the tooltip and the spoken label only
// when their texts change. Made when launching has finished; lives for the life of the process
// on the main thread.
#include <string>

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "Platform/Desktop/StatusItem/StatusItem.h"
#include "Vorbel/Dropdown/DropdownController.h"

namespace vorbel {

class StatusItemController {
 public:
  // Shows the item. Everything passed must outlive the controller.
  StatusItemController(AppModel& model, AppSettings& settings, DropdownController& dropdown);

  const StatusItem& item() const { return item_; }
  // A click on the item (or on a second item of ours) at `anchor`.
  void buttonClicked(const StatusItemClick& click);

  void applyTooltip(const std::string& tooltip);
  void applySpokenLabel(const std::string& spoken);

 private:
  void showPicture();

  AppModel& model_;
  AppSettings& settings_;
  DropdownController& dropdown_;
  StatusItem item_;
  std::string tooltip_;
  std::string spoken_;
};

}  // namespace vorbel
