/*
 * Builds all that the floating panel page shows from the saved layouts, the chip, the latest
 * snapshot and whether Ollama is watched. The constructor copies the active layout first, then
 * derives the shown rows from its cells and the addable rows from the cells it lacks. isAvailable
 * decides what this computer can show, and listGroup and groupCells sort the addable cells under
 * headings. The model does not follow later changes: build a new one when an input changes.
 */
#include "MonitorModel/Settings/FloatingPanelPageModel.h"

#include <algorithm>

#include "MonitorModel/Settings/MenuBarPageModel.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

bool holds(const FloatingPanelLayout& layout, const FloatingPanelItem& item) {
  return std::find(layout.items.begin(), layout.items.end(), item) != layout.items.end();
}

// The reason a cell has nothing to show while Ollama is not watched, or none. It does not hide the
// cell: both lists keep it and carry these words.
std::optional<std::string> blockedByOllama(const FloatingPanelItem& item, bool watchesOllama) {
  if (item.needsOllamaWatch() && !watchesOllama) return std::string(MenuBarPageModel::needsWatchOllama);
  return std::nullopt;
}

// Stat cells in the group's own order, then the other cells in the order offered.
std::vector<FloatingPanelItem> groupCells(std::optional<MenuBarItemGroup> group,
                                          const std::vector<FloatingPanelItem>& addable) {
  std::vector<FloatingPanelItem> cells;
  // Walks the group's items, not addable, so that the stats keep the group's order. "Other" has no
  // group and skips this.
  if (group) {
    for (MenuBarItem stat : items(*group)) {
      const auto cell = FloatingPanelItem::stat(stat);
      if (std::find(addable.begin(), addable.end(), cell) != addable.end()) cells.push_back(cell);
    }
  }
  for (const FloatingPanelItem& cell : addable) {
    // Two empty optionals compare equal, so with no group this picks the special cells that
    // listGroup places nowhere, such as warnings.
    if (!cell.statItem() && listGroup(cell) == group) cells.push_back(cell);
  }
  return cells;
}

}  // namespace

std::optional<MenuBarItemGroup> listGroup(const FloatingPanelItem& item) {
  if (const auto stat = item.statItem()) {
    for (MenuBarItemGroup group : menuBarItemGroups) {
      const auto members = items(group);
      if (std::find(members.begin(), members.end(), *stat) != members.end()) return group;
    }
    return std::nullopt;
  }
  using S = FloatingPanelItem::Special;
  // Relies on a cell being either a stat or a special: stats have returned above, so special()
  // must hold a value. A new Special needs a case here, or it ends up under "Other".
  switch (*item.special()) {
    case S::modelAndContext:
    case S::gpuSplit:
    case S::unloadCountdown:
    case S::runnerState:
    case S::runnerSpeed: return MenuBarItemGroup::aiModels;
    case S::thermalPressure:
    case S::hottestTemp: return MenuBarItemGroup::heat;
    case S::timeLeft:
    case S::lowPowerMode: return MenuBarItemGroup::power;
    case S::diskFree: return MenuBarItemGroup::networkAndDisk;
    case S::warnings: return std::nullopt;
  }
  return std::nullopt;
}

bool isAvailable(const FloatingPanelItem& item, const ChipProfile* chip, const MetricsSnapshot* snapshot) {
  // Time left depends on the battery alone, so it is settled before the chip is looked at. Without
  // a snapshot it counts as available, as a missing battery is not yet known.
  if (item.special() == FloatingPanelItem::Special::timeLeft) return !snapshot || snapshot->battery.has_value();
  const auto stat = item.statItem();
  // The other special cells are available on any chip; only stats go on to the per-chip check.
  if (!stat || !chip) return true;
  return isAvailable(*stat, *chip, snapshot);
}

FloatingPanelPageModel::FloatingPanelPageModel(const FloatingPanelLayouts& saved, const ChipProfile* chip,
                                               const MetricsSnapshot* snapshot, bool watchesOllama)
    : active(saved.active()) {
  // Three states: battery, no battery, or not known yet when there is no snapshot. Passing false
  // for the last would claim that there is no battery.
  const std::optional<bool> hasBattery = snapshot ? std::optional(snapshot->battery.has_value()) : std::nullopt;
  for (const FloatingPanelLayout& layout : saved.offered(hasBattery)) {
    layouts.push_back({layout.id, layout.name, layout.id == active.id, layout.isEdited});
  }
  for (const FloatingPanelItem& item : active.items) {
    ShownRow row{item, item.name().full(), std::nullopt, saved.canMoveItem(item, -1), saved.canMoveItem(item, 1)};
    // A cell in the layout keeps its row even when this computer cannot show it, so it can still
    // be seen and moved. That note wins over the Ollama one, since watching Ollama would not make
    // the cell available.
    if (!isAvailable(item, chip, snapshot)) {
      row.note = std::string(notOnThisMac);
    } else {
      row.note = blockedByOllama(item, watchesOllama).value_or(item.name().about());
    }
    shown.push_back(std::move(row));
  }
  std::vector<FloatingPanelItem> addable;
  for (const FloatingPanelItem& item : FloatingPanelItem::allCases()) {
    // Cells the layout lacks are dropped when unavailable, unlike the shown ones above.
    if (!holds(active, item) && isAvailable(item, chip, snapshot)) addable.push_back(item);
  }
  std::vector<std::optional<MenuBarItemGroup>> groups(menuBarItemGroups.begin(), menuBarItemGroups.end());
  // The empty entry stands for "Other" and goes last, so that heading follows the named groups.
  groups.push_back(std::nullopt);
  for (const auto& group : groups) {
    MoreGroup moreGroup{group, group ? std::string(title(*group)) : std::string(otherTitle), {}};
    for (const FloatingPanelItem& cell : groupCells(group, addable)) {
      moreGroup.rows.push_back({cell, cell.name().full(), blockedByOllama(cell, watchesOllama)});
    }
    if (moreGroup.rows.empty()) continue;
    // Keeps a flat copy of the same rows in the same order. It must come before the move below,
    // which leaves moreGroup without usable contents.
    more.insert(more.end(), moreGroup.rows.begin(), moreGroup.rows.end());
    moreGroups.push_back(std::move(moreGroup));
  }
  // Deleting and resetting exclude each other: a built-in layout shows reset, the user's own
  // offers delete. canReset says only whether there are edits.
  canDelete = !active.builtIn.has_value();
  showsReset = active.builtIn.has_value();
  canReset = active.isEdited;
  // Eight cells are still without the hint; the ninth brings it.
  if (active.items.size() > comfortableCount) nudge = std::string(nudgeWords);
  if (const auto undoable = saved.undoable()) {
    const bool isReset = undoable->kind == FloatingPanelLayouts::Undoable::Kind::reset;
    undo = Undo{(isReset ? "Reset " : "Deleted ") + undoable->layoutName, isReset};
  }
}

std::vector<FloatingPanelItem> FloatingPanelPageModel::listedItems(const FloatingPanelLayout& layout,
                                                                   const ChipProfile* chip) {
  std::vector<FloatingPanelItem> listed;
  for (const FloatingPanelItem& item : FloatingPanelItem::allCases()) {
    // Passing no snapshot keeps time left in the list with or without a battery. The order is that
    // of allCases, not of the layout.
    if (holds(layout, item) || isAvailable(item, chip, nullptr)) listed.push_back(item);
  }
  return listed;
}

}  // namespace vorbel
