#pragma once
// The content of the dropdown: a column 408 points wide of the machines' cards, led by the card
// of recorded-request and live runner performance when there is something to show, and closed
// by the footer of commands. It draws only what it is handed and passes every command back through
// its actions; the column scrolls once the cards are taller than the room there is.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "Vorbel/Dropdown/DropdownActions.h"
#include "Vorbel/Dropdown/DropdownPlacement.h"
#include "ZidedezUzar/Layouts/FloatingPanelMenu.h"

namespace vorbel {

class AppIconProviding;
class HistoryStore;
class RunReview;

struct DropdownView {
  using Histories = std::unordered_map<MachineID, std::shared_ptr<HistoryStore>>;

  // The panel's width: the content fills the panel it is placed in.
  static constexpr double width = DropdownMetrics::width;
  static constexpr double padding = 16;
  static constexpr double contentWidth = width - 2 * padding;

  std::vector<MachineCardModel> cards;
  LabelMode labels = LabelMode::both;
  std::set<MachineID> expanded;
  Histories histories;
  AppIconProviding* icons = nullptr;
  DropdownActions actions;
  std::optional<std::string> readyUpdate;
  bool scrolls = true;
  std::vector<FloatingPanelLayoutChoice> panelLayouts;
  bool isFloatingPanelOpen = false;
  RunReview* review = nullptr;  // none on the mock source

  // History stores compare by identity, actions and icons by presence.
  bool operator==(const DropdownView&) const = default;
  View body() const;

 private:
  View cardRegion() const;
  View card(const MachineCardModel& model) const;
  const MachineCardModel* thisMachine() const;
  bool showsRunCard() const;
  View runCard() const;
};

}  // namespace vorbel
