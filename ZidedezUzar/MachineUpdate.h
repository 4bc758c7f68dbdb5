#pragma once
// One message of a data source's stream: the machine, the status the source reports and,
// for a live sample, the snapshot.
#include <optional>

#include "ZidedezUzar/MachineID.h"
#include "ZidedezUzar/MachineStatus.h"
#include "ZidedezUzar/MetricsSnapshot.h"

namespace vorbel {

struct MachineUpdate {
  MachineID machineID;
  MachineStatus status = MachineStatus::waiting;
  std::optional<MetricsSnapshot> snapshot;

  bool operator==(const MachineUpdate&) const = default;
};

}  // namespace vorbel
