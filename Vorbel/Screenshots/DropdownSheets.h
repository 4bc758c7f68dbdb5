#pragma once
// The picture sheets of the dropdown set, each on the screenshot backdrop: the dropdown panel
// as it opens, a sheet of cards in heat and pressure states, and a sheet of cards with machine
// names of different lengths.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MockSource/MockHistory.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

// The dropdown's own content view with inert actions, on its rounded background.
struct DropdownSheet {
  std::set<MachineID> expanded;
  std::optional<std::string> readyUpdate;  // the version of an update ready to install
  bool panelOpen = false;                  // whether the floating panel counts as open
  std::vector<MachineCardModel> cards;
  std::shared_ptr<HistoryStore> history;   // this Mac's

  bool operator==(const DropdownSheet&) const = default;
  View body() const;
};

// One row per state, each a caption over the full and the compact card of the machine forced
// into that state.
struct StatusCausesSheet {
  struct Row {
    std::string caption;
    MemoryPressureLevel memoryPressure;
    ThermalPressure thermalPressure;
    double cpuDieF;
    double gpuDieF;
  };
  static const std::vector<Row>& rows();
  static constexpr const char* longMachineName = "Merrit's MacBook Pro 16-inch (Studio)";

  MockHistory mock;
  bool longName = false;

  // The card of a row: the mock's machine with its last sample forced into the row's state.
  MachineCardModel card(const Row& row) const;
  View body() const;
};

// Each name on a calm and a pressed full card, cut at the card's width.
struct NameFitSheet {
  static const std::vector<std::string>& names();

  MockHistory mock;

  View body() const;
};

}  // namespace vorbel
