#pragma once
// What the dropdown controller asks of the dropdown's model: open it (the cards follow the
// board and the sampler reads what the dropdown draws) or close it, and expand or collapse a
// machine's card.
#include "ZidedezUzar/Board/MachineID.h"

namespace vorbel {

class DropdownCards {
 public:
  virtual ~DropdownCards() = default;
  virtual bool isOpen() const = 0;
  virtual void setOpen(bool open) = 0;
  virtual void toggleExpanded(const MachineID& id) = 0;
};

}  // namespace vorbel
