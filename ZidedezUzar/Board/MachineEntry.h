#pragma once
// One machine's row on the board.
#include <optional>

#include "Platform/Base/Clock.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Board/MachineStatus.h"
#include "ZidedezUzar/Snapshot/SnapshotHandle.h"

namespace vorbel {

struct MachineEntry {
  // The silence after which a waiting or live machine counts as offline.
  static constexpr Duration staleAfter = std::chrono::seconds(5);

  MachineInfo info;
  MachineStatus status = MachineStatus::waiting;
  SnapshotHandle snapshot;                  // the last one the machine sent
  std::optional<Instant> lastHeardAt;       // monotonic: when the board last applied a snapshot

  // The time of the last snapshot.
  std::optional<WallTime> lastSeen() const;
  // The snapshot while the machine is live.
  SnapshotHandle liveSnapshot() const;
  // Offline or not set up: its readings are not shown.
  bool isOffline() const { return status == MachineStatus::offline || status == MachineStatus::notSetUp; }
  // A copy that shows a live machine silent for `staleAfter` or more as offline, so a card can
  // show it before the board's next stale check.
  MachineEntry checked(Instant now) const;

  bool operator==(const MachineEntry&) const = default;
};

}  // namespace vorbel
