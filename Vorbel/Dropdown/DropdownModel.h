#pragma once
// What the dropdown shows and what it asks of the sampler. While open it wants the power and
// GPU part every tick, and with a card expanded also the top-app lists; a closed dropdown costs
// nothing per sample. The expanded cards survive closing and opening. Main thread only.
#include <memory>
#include <set>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "MonitorModel/AppModel.h"
#include "Platform/Base/Observable.h"
#include "Vorbel/Dropdown/DropdownCards.h"

namespace vorbel {

class DropdownModel final : public DropdownCards, public Observable {
 public:
  // Registers its board handler with the model. Either box may be absent.
  DropdownModel(AppModel& model, std::shared_ptr<TopListDemand> topLists, std::shared_ptr<IOReportDemand> ioReport);

  // Observable reads.
  bool isOpen() const override { return isOpen_.get(); }
  const std::set<MachineID>& expanded() const { return expanded_.get(); }

  // Tells the sampler on every set, also when the value did not change; opening refreshes.
  void setOpen(bool open) override;
  void toggleExpanded(const MachineID& id) override;
  // Rebuilds what the dropdown shows from the board now.
  void refresh();

  AppModel& model() const { return model_; }

 private:
  void tellTopLists();

  AppModel& model_;
  std::shared_ptr<TopListDemand> topLists_;
  std::shared_ptr<IOReportDemand> ioReport_;
  Observed<bool> isOpen_{registrar(), false};
  Observed<std::set<MachineID>> expanded_{registrar()};
  // The board handler checks it: it does nothing once the dropdown model is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
