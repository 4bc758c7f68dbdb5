/*
 * Turns a machine's model, layout and held heat levels into the plain content a row draws. One
 * pass over the layout's items makes a cell for each, dropping those the machine lacks and those
 * the heat filter hides. A status text then stands for a machine that is offline or not set up,
 * and a note for a row left with no cells.
 */
#include "MonitorUI/Cards/MachineCardRow.h"

#include "ZidedezUzar/Board/HeatFilter.h"

#include <algorithm>

namespace vorbel {

MachineCardRow::Content MachineCardRow::content(const LastSeenFormat& timeFormat) const {
  using Presence = MachineCardModel::Presence;
  Content out;
  const MetricsSnapshot* snapshot = nullptr;
  std::optional<FloatingPanelWarning> activeWarning;
  switch (model.presence) {
    case Presence::live:
      // Stays null unless presence and entry status are both live, so in other states the cells
      // are made without readings.
      if (model.entry.status == MachineStatus::live && model.entry.snapshot) snapshot = &*model.entry.snapshot;
      activeWarning = warning;
      break;
    case Presence::waiting: break;
    case Presence::offline:
      out.statusText = model.entry.snapshot ? "Offline \u00B7 seen " + timeFormat.text(model.entry.snapshot->timestamp) : "Offline";
      break;
    case Presence::notSetUp: out.statusText = "Not set up"; break;
  }
  const ChipProfile& chip = model.entry.info.chip;
  for (const FloatingPanelItem& item : layout.items) {
    // A stat this machine does not have (a kind of core its processor lacks, say) takes no cell.
    if (const auto statItem = item.statItem(); statItem && !isAvailable(*statItem, chip, snapshot)) continue;
    FloatingPanelStat stat = FloatingPanelStat::make(item, snapshot, chip, layout, activeWarning);
    if (item.canRunHot()) {
      // The hotter of current and held level decides, so a cooled item keeps its cell while
      // heldLevels still has a hot entry for it.
      std::optional<HeatLevel> highest = stat.level;
      if (auto held = heldLevels.find(item); held != heldLevels.end()) highest = highest ? std::max(*highest, held->second) : held->second;
      if (!shows(layout.heatFilter, highest)) continue;
    }
    out.stats.push_back(std::move(stat));
  }
  if (!out.statusText && out.stats.empty() && !layout.items.empty()) out.note = std::string(quietLine(layout.heatFilter));
  return out;
}

bool MachineCardRow::operator==(const MachineCardRow& other) const {
  return model == other.model && layout == other.layout && warning == other.warning && heldLevels == other.heldLevels &&
         static_cast<bool>(onOpenDetail) == static_cast<bool>(other.onOpenDetail);
}

}  // namespace vorbel
