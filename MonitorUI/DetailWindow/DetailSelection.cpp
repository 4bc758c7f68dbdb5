/*
 * Holds the detail window's state in observed fields and keeps dependent ones in step. The machine
 * passes through the option list on its way in, and every layout change ends in layoutRule, which
 * decides whether the undo point survives. Entry and history are stored as given and matched to
 * the machine only when read, so they may arrive in any order.
 */
#include "MonitorUI/DetailWindow/DetailSelection.h"

#include "ZidedezUzar/History/HistoryStore.h"

namespace vorbel {

const std::vector<DetailMachineOption>& DetailMachineOption::all() {
  static const std::vector<DetailMachineOption> options{{MachineID::thisMac(), "This computer", "laptopcomputer", std::nullopt}};
  return options;
}

MachineID DetailMachineOption::selection(const MachineID& id, const std::vector<DetailMachineOption>& options) {
  std::optional<MachineID> first;
  for (const DetailMachineOption& option : options) {
    // Skipped before the id is compared, so a disabled match also falls back. With A disabled and
    // B and C enabled, A gives B, C gives C and an unknown id gives B.
    if (!option.isEnabled()) continue;
    if (option.id == id) return id;
    if (!first) first = option.id;
  }
  return first.value_or(id);
}

DetailSelection::DetailSelection(MachineID machine, bool isVisible, std::optional<MachineEntry> entry, History history,
                                 DetailChartSize chartSize, DetailLayout layout, HistoryRange range)
    : machine_(registrar(), DetailMachineOption::selection(machine)),
      isVisible_(registrar(), isVisible),
      entry_(registrar(), std::move(entry)),
      history_(registrar(), std::move(history)),
      chartSize_(registrar(), chartSize),
      layout_(registrar(), std::move(layout)),
      range_(registrar(), range) {}

void DetailSelection::setMachine(MachineID machine) {
  machine_.set(std::move(machine));
  machine_.set(DetailMachineOption::selection(machine_.get()));
}

void DetailSelection::setHistory(History history) {
  // Uses modify, not set, so that assigning the same store pointer again still notifies.
  history_.modify([&](History& stored) { stored = std::move(history); });
}

void DetailSelection::setLayout(DetailLayout layout) {
  layout_.set(std::move(layout));
  layoutRule();
}

void DetailSelection::layoutRule() {
  // An undo point is valid only while the standard layout stands. After a reset, moving one tile
  // makes the layout differ, and the undo point is dropped so that undo cannot overwrite the new
  // arrangement.
  if (layoutBeforeReset_.get() && !(layout_.get() == DetailLayout::standard())) layoutBeforeReset_.set(std::nullopt);
}

void DetailSelection::setIsEditingLayout(bool editing) {
  isEditingLayout_.set(editing);
  if (!editing) drag_.set(std::nullopt);
}

void DetailSelection::resetLayout() {
  if (layout_.get() == DetailLayout::standard()) return;
  DetailLayout kept = layout_.get();
  setLayout(DetailLayout::standard());
  layoutBeforeReset_.set(std::move(kept));
}

void DetailSelection::undoLayoutReset() {
  // A copy, because the field is cleared before the layout is put back.
  std::optional<DetailLayout> remembered = layoutBeforeReset_.get();
  if (!remembered) return;
  layoutBeforeReset_.set(std::nullopt);
  setLayout(std::move(*remembered));
}

void DetailSelection::endLayoutSession() {
  setIsEditingLayout(false);
  layoutBeforeReset_.set(std::nullopt);
  drag_.set(std::nullopt);
}

const std::optional<MachineEntry>& DetailSelection::shownEntry() const {
  // Static, so the returned reference stays valid when there is no match, as after a machine
  // switch while the old machine's entry is still stored.
  static const std::optional<MachineEntry> none;
  const std::optional<MachineEntry>& e = entry_.get();
  return e && e->info.id == machine_.get() ? e : none;
}

DetailSelection::History DetailSelection::shownHistory() const {
  if (!isVisible_.get()) return nullptr;
  const History& h = history_.get();
  return h && h->machineID() == machine_.get() ? h : nullptr;
}

}  // namespace vorbel
