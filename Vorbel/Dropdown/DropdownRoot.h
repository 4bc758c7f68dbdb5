#pragma once
// The root of the dropdown's hosted view: it turns the live objects (the dropdown's model, the
// settings, the window router) into the plain values the dropdown view draws, and sets what
// the cards and their sections read from the environment. It is evaluated again whenever one
// of the values it reads changes.
#include "MonitorModel/AppSettings.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/ViewKit/View.h"
#include "Vorbel/Dropdown/DropdownActions.h"
#include "Vorbel/Dropdown/DropdownModel.h"
#include "Vorbel/Dropdown/DropdownView.h"
#include "Vorbel/Windows/WindowRouter.h"

#include <memory>

namespace vorbel {

class AppIconProviding;

// The actions the cards' sections read from the environment, made once: handed as the same
// values on every update, they leave the environment equal and the cards are not rebuilt
// for them.
struct DropdownEnvironmentActions {
  std::shared_ptr<const OpenOllamaKey::Value> openOllama;
  std::shared_ptr<const OpenAIModelsSettingsKey::Value> showAIModelsSettings;
  std::shared_ptr<const OpenSpeedTestKey::Value> showSpeedTest;
  static std::shared_ptr<const DropdownEnvironmentActions> make(const DropdownActions& actions);
};

struct DropdownRoot {
  DropdownModel* cards;
  AppSettings* settings;
  AppIconProviding* icons;
  WindowRouter* router;
  DropdownActions actions;
  std::shared_ptr<const DropdownEnvironmentActions> environmentActions = DropdownEnvironmentActions::make(actions);

  bool operator==(const DropdownRoot&) const = default;
  // The values the dropdown view is built with now.
  DropdownView content() const;
  View body() const;
};

// Whether this machine has a battery, from its first card; none without one.
std::optional<bool> thisMachineHasBattery(const std::vector<MachineCardModel>& cards);

}  // namespace vorbel
