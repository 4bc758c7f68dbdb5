#pragma once
// Everything the detail window shows and everything the user changes in it: the machine, its
// board entry and history, whether the window is on screen, what keeps the machine awake, the
// chart size, the tile layout with its editing session, and the history range. One per window,
// shared by the window's views and the application's detail window controller. An assignment
// notifies only when the value changes (the history store on every assignment); a change in
// place always notifies. Main thread only.
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "Platform/Base/Observable.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"
#include "ZidedezUzar/Layouts/DetailLayout.h"
#include "ZidedezUzar/Layouts/DetailTileID.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class HistoryStore;

// A machine the window can show.
struct DetailMachineOption {
  MachineID id;
  std::string title;
  std::string symbolName;
  std::optional<std::string> disabledNote;  // present when it cannot be chosen

  bool isEnabled() const { return !disabledNote; }
  bool operator==(const DetailMachineOption&) const = default;

  // This machine alone.
  static const std::vector<DetailMachineOption>& all();
  static bool showsSwitch() { return all().size() > 1; }
  // The id when an enabled option has it, else the first enabled option's; unchanged when none
  // is enabled.
  static MachineID selection(const MachineID& id, const std::vector<DetailMachineOption>& options = all());
};

// The tile being dragged and the tile it is over.
struct DetailLayoutDrag {
  DetailTileID dragged;
  std::optional<DetailTileID> target;
  bool operator==(const DetailLayoutDrag&) const = default;
};

class DetailSelection : public Observable {
 public:
  using History = std::shared_ptr<const HistoryStore>;

  DetailSelection(MachineID machine, bool isVisible, std::optional<MachineEntry> entry, History history,
                  DetailChartSize chartSize, DetailLayout layout, HistoryRange range);

  const MachineID& machine() const { return machine_.get(); }
  void setMachine(MachineID machine);
  bool isVisible() const { return isVisible_.get(); }
  void setIsVisible(bool visible) { isVisible_.set(visible); }
  const std::optional<MachineEntry>& entry() const { return entry_.get(); }
  void setEntry(std::optional<MachineEntry> entry) { entry_.set(std::move(entry)); }
  const History& history() const { return history_.get(); }
  void setHistory(History history);
  const SleepHoldsReading& sleepHolds() const { return sleepHolds_.get(); }
  void setSleepHolds(SleepHoldsReading holds) { sleepHolds_.set(std::move(holds)); }
  DetailChartSize chartSize() const { return chartSize_.get(); }
  void setChartSize(DetailChartSize size) { chartSize_.set(size); }
  const DetailLayout& layout() const { return layout_.get(); }
  void setLayout(DetailLayout layout);
  // A change in place (moving, hiding, resizing a tile): always notifies.
  template <class Change>
  void changeLayout(Change&& change) {
    layout_.modify(std::forward<Change>(change));
    layoutRule();
  }
  bool isEditingLayout() const { return isEditingLayout_.get(); }
  void setIsEditingLayout(bool editing);
  const std::optional<DetailLayout>& layoutBeforeReset() const { return layoutBeforeReset_.get(); }
  void setLayoutBeforeReset(std::optional<DetailLayout> layout) { layoutBeforeReset_.set(std::move(layout)); }
  const std::optional<DetailLayoutDrag>& drag() const { return drag_.get(); }
  void setDrag(std::optional<DetailLayoutDrag> drag) { drag_.set(std::move(drag)); }
  HistoryRange range() const { return range_.get(); }
  void setRange(HistoryRange range) { range_.set(range); }

  // Puts the standard layout in place and keeps the replaced one as the undo point; nothing
  // when the layout is already the standard one.
  void resetLayout();
  void undoLayoutReset();
  // Closes the editing session, drops the undo point and any drag.
  void endLayoutSession();

  // The entry and history only when they belong to the shown machine (the history only while
  // the window is visible). The entry is the selection's own, not a copy: the tiles take of it
  // what they show.
  const std::optional<MachineEntry>& shownEntry() const;
  History shownHistory() const;

 private:
  void layoutRule();

  Observed<MachineID> machine_;
  Observed<bool> isVisible_;
  Observed<std::optional<MachineEntry>> entry_;
  Observed<History> history_;
  Observed<SleepHoldsReading> sleepHolds_{registrar()};
  Observed<DetailChartSize> chartSize_;
  Observed<DetailLayout> layout_;
  Observed<bool> isEditingLayout_{registrar(), false};
  Observed<std::optional<DetailLayout>> layoutBeforeReset_{registrar()};
  Observed<std::optional<DetailLayoutDrag>> drag_{registrar()};
  Observed<HistoryRange> range_;
};

}  // namespace vorbel
