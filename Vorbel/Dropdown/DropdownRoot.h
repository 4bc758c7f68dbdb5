#pragma once
// The root of the dropdown's hosted view: it turns the live objects (the dropdown's model, the
// settings, the window router) into the plain values the dropdown view draws, and sets what
// the cards and their sections read from the environment. It is evaluated again whenever one
// of the values it reads changes.
#include "MonitorModel/AppSettings.h"
#include "Platform/ViewKit/View.h"
#include "Vorbel/Dropdown/DropdownActions.h"
#include "Vorbel/Dropdown/DropdownModel.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {

class AppIconProviding;

struct DropdownRoot {
  DropdownModel* cards;
  AppSettings* settings;
  AppIconProviding* icons;
  WindowRouter* router;
  DropdownActions actions;

  bool operator==(const DropdownRoot&) const = default;
  View body() const;
};

// Whether this machine has a battery, from its first card; none without one.
std::optional<bool> thisMachineHasBattery(const std::vector<MachineCardModel>& cards);

}  // namespace vorbel
