#pragma once
// The content of the dropdown: a column 408 points wide of the machines' cards, closed by the
// footer of commands. It draws only what it is handed and passes every command back through
// its actions; the column scrolls once the cards are taller than the room there is.
#include <optional>
#include <string>
#include <vector>

#include "Platform/ViewKit/View.h"
#include "Vorbel/Dropdown/DropdownActions.h"
#include "ZidedezUzar/Layouts/FloatingPanelMenu.h"

namespace vorbel {

struct DropdownView {
  static constexpr double width = 408;
  static constexpr double padding = 16;
  static constexpr double contentWidth = width - 2 * padding;

  DropdownActions actions;
  std::optional<std::string> readyUpdate;
  bool scrolls = true;
  std::vector<FloatingPanelLayoutChoice> panelLayouts;
  bool isFloatingPanelOpen = false;

  bool operator==(const DropdownView&) const = default;
  View body() const;

 private:
  View cardRegion() const;
};

}  // namespace vorbel
