#pragma once
// The commands under the dropdown's cards: on one side a ready update or the caption
// "Graphs: last 5 min", then "Send Feedback…", then "Details…", "Floating Panel" with its
// layout menu, "Settings…" and "Quit". Everything on one line when it fits the width,
// otherwise the commands on a line of their own above the rest.
#include <optional>
#include <string>
#include <vector>

#include "Platform/ViewKit/View.h"
#include "Vorbel/Dropdown/DropdownActions.h"
#include "ZidedezUzar/Layouts/FloatingPanelMenu.h"

namespace vorbel {

// The small menu of floating-panel layouts beside the "Floating Panel" button. Picking any
// layout, the chosen one included, calls `pick` with its identifier; redrawn only when the
// list changes.
struct FloatingPanelLayoutMenu {
  std::vector<FloatingPanelLayoutChoice> layouts;
  std::function<void(const std::string&)> pick;

  bool operator==(const FloatingPanelLayoutMenu& other) const { return layouts == other.layouts; }
  View body() const;
};

struct DropdownFooter {
  std::optional<std::string> readyUpdate;
  bool isFloatingPanelOpen = false;
  std::vector<FloatingPanelLayoutChoice> panelLayouts;
  DropdownActions actions;

  bool operator==(const DropdownFooter&) const = default;
  View body() const;

 private:
  View statusColumn() const;
  View feedbackButton() const;
  // The commands, `spacing` apart.
  View commandRow(double spacing = 8) const;
};

}  // namespace vorbel
