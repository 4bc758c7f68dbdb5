#pragma once
// The memory timeline of the detail window: the memory used in each of the last 60 minutes
// and in the current one, on a scale of the installed memory, each stretch coloured by the
// worst pressure level of its minute; beside it the memory used now with the pressure word.
// Always the last hour, whatever range the window shows.
#include "MonitorUI/MemoryTiles/Tile21PressureLayout.h"
#include "MonitorUI/MemoryTiles/Tile21Reading.h"
#include "Platform/ViewKit/View.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class HistoryStore;
struct MinuteSample;
struct TimedValue;

struct Tile25TimelineModel {
  std::vector<std::optional<double>> values;  // GiB, oldest first; the last is the current minute
  std::vector<StateStyle> styles;
  std::vector<std::optional<WallTime>> starts;
  std::optional<double> topGiB;  // the installed memory

  // From the four history answers: minutes of used memory and of the pressure level, and the
  // last seconds of both. `live`: the entry is live with a snapshot (else there is no now value).
  static Tile25TimelineModel make(const std::vector<MinuteSample>& usedMinutes,
                                  const std::vector<MinuteSample>& levelMinutes,
                                  const std::vector<TimedValue>& usedSeconds, const std::vector<TimedValue>& levelSeconds,
                                  std::optional<std::uint64_t> totalBytes, bool live, ColorScheme scheme);
  static Tile25TimelineModel make(const HistoryStore& history, std::optional<std::uint64_t> totalBytes, bool live,
                                  ColorScheme scheme);

  // The plot layout for a plot of `size`: 8 pt free at the top, 4 at the bottom, the minutes
  // spread over the whole width, the top of the scale the installed memory.
  Tile21PressureLayout layout(Size size) const;

  bool operator==(const Tile25TimelineModel&) const = default;
};

// The timeline's well: of the machine and the history only what it draws. The newest sample's
// time only starts the dot's glide to a new point: two wells that differ in it alone draw the
// same and are the same well, and one made again for a new point carries the time it moves at.
struct Tile25TimelineWell {
  MemoryTileMachine machine;
  std::shared_ptr<const Tile25TimelineModel> model;  // none while the charts are not live

  // Of the machine, what the timeline shows: of memory the used and installed bytes and the
  // pressure level.
  static MemoryTileMachine shown(const MemoryTileMachine& machine);

  View body(BodyContext& cx) const;
  bool operator==(const Tile25TimelineWell& o) const;
};

struct Tile25MemoryTimeline {
  MemoryTileMachine machine;
  std::shared_ptr<const HistoryStore> history;

  Tile25MemoryTimeline(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
      : machine(MemoryTileMachine::of(entry)), history(std::move(history)) {}

  View body(BodyContext& cx) const;
  bool operator==(const Tile25MemoryTimeline&) const = default;
};

}  // namespace vorbel
