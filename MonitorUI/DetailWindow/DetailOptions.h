#pragma once
// The detail window's view options behind one round button in its top trailing corner: a
// popover with the machine switch (when there is more than one machine), the history range, the
// chart size and the layout commands. While the layout is edited the corner holds "Done".
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/View.h"

#include <memory>
#include <vector>

namespace vorbel {

struct DetailOptionsButton {
  std::shared_ptr<DetailSelection> selection;

  View body(BodyContext& cx) const;
  bool operator==(const DetailOptionsButton&) const = default;
};

struct DetailOptionsPopover {
  std::shared_ptr<DetailSelection> selection;
  bool drawn = false;
  // The machines the switch offers; it shows only with two or more.
  std::vector<DetailMachineOption> machines = DetailMachineOption::all();

  View body(BodyContext& cx) const;
  bool operator==(const DetailOptionsPopover&) const = default;
};

}  // namespace vorbel
