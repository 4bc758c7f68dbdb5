/*
 * Turns the machine board into the list of cards and passes on to the sampler what the dropdown
 * needs. Opening, closing and expanding first change the observed state, then restate the demands
 * from it. Board changes arrive through the handler set in the constructor.
 */
#include "Vorbel/Dropdown/DropdownModel.h"

namespace vorbel {

DropdownModel::DropdownModel(AppModel& model, std::shared_ptr<TopListDemand> topLists,
                             std::shared_ptr<IOReportDemand> ioReport, const Clock& clock)
    : model_(model), topLists_(std::move(topLists)), ioReport_(std::move(ioReport)), clock_(clock) {
  model_.onBoardChange([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired() && isOpen_.get()) refresh();
  });
}

void DropdownModel::setOpen(bool open) {
  isOpen_.set(open);
  if (ioReport_) {
    ioReport_->set(open ? IOReportParts::powerAndGPU() : IOReportParts::none(), IOReportDemand::Viewer::dropdown);
  }
  // Reads the open state set above, so it must come after it.
  tellTopLists();
  if (open) refresh();
}

void DropdownModel::toggleExpanded(const MachineID& id) {
  expanded_.modify([&](std::set<MachineID>& expanded) {
    // erase returns 0 for a card that was not expanded, which is then inserted.
    if (!expanded.erase(id)) expanded.insert(id);
  });
  tellTopLists();
}

void DropdownModel::tellTopLists() {
  if (topLists_) topLists_->setShown(isOpen_.get() && !expanded_.get().empty());
}

void DropdownModel::refresh() {
  // One instant and one format serve the whole list, so its cards agree on the time.
  const Instant now = clock_.now();
  const LastSeenFormat format = timeFormat();
  std::vector<MachineCardModel> cards;
  for (const MachineEntry& entry : model_.board().machines()) {
    const std::shared_ptr<HistoryStore> history = model_.history(entry.info.id);
    cards.push_back(MachineCardModel::make(entry, history.get(), now, format));
  }
  cards_.set(std::move(cards));
}

}  // namespace vorbel
