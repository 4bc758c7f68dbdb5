#pragma once
// The smallest machine card: a header line (status dot, name, and an as-of caption or a
// status word), the CPU temperature in large figures, and CPU load and memory pressure side by
// side. It fills the space it is given: header at the top, readings at the bottom.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {

struct MachineCardTiny {
  MachineCardModel model;
  LabelMode labels = LabelMode::both;
  bool operator==(const MachineCardTiny&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
