#pragma once
// One item of the menu-bar strip as the user arranged it: its form and whether it is shown.
#include "ZidedezUzar/Layouts/MenuBarForm.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"

namespace vorbel {

struct MenuBarEntry {
  using Form = MenuBarForm;

  MenuBarItem item = MenuBarItem::cpuTemp;
  Form form = Form::number;
  bool isShown = false;

  bool operator==(const MenuBarEntry&) const = default;
};

}  // namespace vorbel
