#pragma once
// The chart that fills each of the detail window's tiles, with the note about the history range
// for tiles whose span does not follow the picker, and the name a tile is shown and announced by.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Layouts/DetailLayout.h"
#include "ZidedezUzar/Layouts/DetailTileID.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

#include <memory>
#include <optional>
#include <string>

namespace vorbel {

class HistoryStore;

// "CPU load", "GPU active", ... "Keeping the Mac awake".
const std::string& title(DetailTileID id);
// A grid row is known by its first tile.
inline DetailTileID rowID(const DetailRow& row) { return row.left.id; }
// The row's identity among the grid's views, by which it is scrolled to: its first tile's raw
// value, as views inside the tiles number their own.
inline std::string rowViewID(const DetailRow& row) { return std::string(rawValue(rowID(row))); }

// The chart of a tile. Each chart keeps of the entry only what it shows, or a copy of its own.
View detailTileChart(DetailTileID id, const std::optional<MachineEntry>& entry,
                     const std::shared_ptr<const HistoryStore>& history, const SleepHoldsReading& sleepHolds);

struct DetailTileContent {
  DetailTileID id = DetailTileID::cpuLoad;
  std::optional<MachineEntry> entry;
  std::shared_ptr<const HistoryStore> history;
  SleepHoldsReading sleepHolds;

  View body() const;
  bool operator==(const DetailTileContent&) const = default;
};

}  // namespace vorbel
