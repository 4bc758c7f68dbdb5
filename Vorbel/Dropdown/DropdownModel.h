#pragma once
// What the dropdown shows and what it asks of the sampler: one card per machine of the board,
// rebuilt after every board change but only while the dropdown is open, and the set of
// expanded cards. While open it wants the power and GPU part every tick, and with a card
// expanded also the top-app lists; a closed dropdown costs nothing per sample. The expanded
// cards survive closing and opening. Main thread only.
#include <memory>
#include <set>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "MonitorModel/AppModel.h"
#include "MonitorUI/CardModel/LastSeenFormat.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/Base/Observable.h"
#include "Vorbel/Dropdown/DropdownCards.h"

namespace vorbel {

class DropdownModel final : public DropdownCards, public Observable {
 public:
  // Registers its board handler with the model. Either box may be absent. The cards are built
  // at `clock`'s instants (the continuous clock's); it must outlive the dropdown model.
  DropdownModel(AppModel& model, std::shared_ptr<TopListDemand> topLists, std::shared_ptr<IOReportDemand> ioReport,
                const Clock& clock = ContinuousClock::shared());

  // How cards write the time a machine was last seen: the time alone, short, in the user's
  // locale and zone as they are now.
  static LastSeenFormat timeFormat() { return LastSeenFormat::currentShortTime(); }

  // Observable reads.
  const std::vector<MachineCardModel>& cards() const { return cards_.get(); }
  bool isOpen() const override { return isOpen_.get(); }
  const std::set<MachineID>& expanded() const { return expanded_.get(); }

  // Tells the sampler on every set, also when the value did not change; opening refreshes.
  void setOpen(bool open) override;
  void toggleExpanded(const MachineID& id) override;
  // Rebuilds the cards from the board now; an unchanged list is not set again.
  void refresh();

  AppModel& model() const { return model_; }

 private:
  void tellTopLists();

  AppModel& model_;
  std::shared_ptr<TopListDemand> topLists_;
  std::shared_ptr<IOReportDemand> ioReport_;
  const Clock& clock_;
  Observed<std::vector<MachineCardModel>> cards_{registrar()};
  Observed<bool> isOpen_{registrar(), false};
  Observed<std::set<MachineID>> expanded_{registrar()};
  // The board handler checks it: it does nothing once the dropdown model is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
