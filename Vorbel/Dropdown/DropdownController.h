#pragma once
// The dropdown: shown under the tray item that was clicked, kept placed while its content
// grows and shrinks, and closed by a click elsewhere, the focus moving away, Escape,
// Control-W, or an action that leads elsewhere. Opening and closing it opens and closes the
// dropdown's model. Lives on the main thread for the life of the process; the windows are made
// once and shown again.
#include <functional>
#include <memory>
#include <optional>

#include "Platform/Base/MainExecutor.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "Vorbel/Dropdown/DropdownActions.h"
#include "Vorbel/Dropdown/DropdownCards.h"
#include "Vorbel/Dropdown/DropdownSurface.h"

namespace vorbel {

class DropdownController {
 public:
  // Takes over the surface's callbacks. Everything passed must outlive the controller.
  DropdownController(DropdownCards& cards, DropdownSurface& surface, const Screens& screens,
                     MainExecutor& main, DropdownRoutes routes);
  ~DropdownController();
  DropdownController(const DropdownController&) = delete;
  DropdownController& operator=(const DropdownController&) = delete;

  // The actions the dropdown's content calls. They stay usable after the controller is gone:
  // the closing step is then skipped and the rest done.
  const DropdownActions& actions() const { return actions_; }

  bool isVisible() const { return surface_.isVisible(); }
  // `anchor`: the clicked item's frame, or a rectangle of no size at the pointer (y-up).
  void show(const Rect& anchor);
  void close();
  // Told true once the dropdown is shown and false once it is closed; set once, by the tray
  // item that marks itself while the dropdown hangs from it.
  void setOnShownChanged(std::function<void(bool shown)> onShownChanged) { shownChanged_ = std::move(onShownChanged); }
  // Answers whether the key closed the dropdown.
  bool handleKey(const PanelKeyPress& key);
  // Coalesces placements asked for within one turn of the main loop into one.
  void schedulePlacement();
  void place();
  // A screen came, went or changed: the item the dropdown hangs from may have moved with it, and
  // a dropdown left where it was could be off the screens, so an open dropdown closes.
  void screensChanged();

  // The visible frame of the anchor's screen, else of the nearest one.
  std::optional<Rect> visibleFrame(const Rect& anchor) const;
  // While the route of an action chosen in the dropdown runs: the item it hung from, so that a
  // window the action opens goes to that screen. None at other times.
  std::optional<Rect> actionAnchor() const { return actionAnchor_; }

 private:
  DropdownActions makeActions(const DropdownRoutes& routes);

  DropdownCards& cards_;
  DropdownSurface& surface_;
  const Screens& screens_;
  MainExecutor& main_;
  std::function<void()> opened_;
  std::function<void(bool)> shownChanged_;
  DropdownActions actions_;
  std::optional<Rect> anchor_;
  std::optional<Rect> actionAnchor_;
  bool placementPending_ = false;
  // The actions and the posted placement reach the controller through it; cleared when the
  // controller goes.
  std::shared_ptr<DropdownController*> link_;
};

}  // namespace vorbel
