#pragma once
// The floating panel page: the layout picker with its list of layouts and starters, New,
// Duplicate, Rename (a name field in the picker's place), Delete and its undo, the active
// layout's size, shape, labels, heat filter and name display, and the stat list editor of its
// cells with reset and undo. Every change is written to the settings at once.
#include <functional>

#include "MonitorModel/AppSettings.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineBoard.h"

namespace vorbel {

struct FloatingPanelPage {
  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  bool forPicture = false;
  bool choosing = false;      // the list of layouts starts open
  bool startingFrom = false;  // the starters start open

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
