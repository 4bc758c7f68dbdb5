/*
 * Turns the offered layouts into menu entries, in list order, and adds whether the details entry
 * can be used.
 */
#include "ZidedezUzar/Layouts/FloatingPanelMenu.h"

#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"

namespace vorbel {

std::vector<FloatingPanelLayoutChoice> FloatingPanelLayoutChoice::choices(
    const FloatingPanelLayouts& layouts, std::optional<bool> hasBattery) {
  std::vector<FloatingPanelLayoutChoice> choices;
  for (const FloatingPanelLayout& layout : layouts.layouts()) {
    // Plain equality is enough for the active mark, since activeID() holds the id in the spelling
    // of the stored layout.
    if (layouts.isOffered(layout, hasBattery)) choices.push_back({layout.id, layout.name, layout.id == layouts.activeID()});
  }
  return choices;
}

FloatingPanelMenu::FloatingPanelMenu(const FloatingPanelLayouts& layouts, bool hasMachineToOpen,
                                     std::optional<bool> hasBattery)
    : layouts(FloatingPanelLayoutChoice::choices(layouts, hasBattery)),
      canOpenDetails(hasMachineToOpen) {}

}  // namespace vorbel
