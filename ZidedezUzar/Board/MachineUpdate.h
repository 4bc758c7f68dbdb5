#pragma once
// One message of a data source's stream: the machine, the status the source reports and,
// for a live sample, the snapshot.
#include <optional>

#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Board/MachineStatus.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

struct MachineUpdate {
  MachineID machineID;
  MachineStatus status = MachineStatus::waiting;
  std::optional<MetricsSnapshot> snapshot;

  bool operator==(const MachineUpdate&) const = default;
};

}  // namespace vorbel
