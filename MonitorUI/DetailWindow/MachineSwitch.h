#pragma once
// The segmented control that picks the machine the detail window shows: one segment per option,
// its symbol, title and, for a machine that cannot be chosen, a faint note (that segment takes
// no clicks). Clicking a segment writes its machine through the binding and nothing else.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/View.h"

#include <vector>

namespace vorbel {

struct MachineSwitch {
  std::vector<DetailMachineOption> options;
  Binding<MachineID> selection;

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
