/*
 * Connects the dropdown's surface, its cards and the application's routes. Keys, dismissals and
 * size changes arrive from the surface, and commands arrive through the actions, which mostly
 * close the dropdown before taking their route. The anchor is held from show to close, and every
 * placement is computed from it. Actions and posted work may outlive the controller, so they reach
 * it through a shared link that the destructor clears.
 */
#include "Vorbel/Dropdown/DropdownController.h"

#include <Qt>

#include "MonitorUI/FloatingPanel/FloatingPanelPlacement.h"
#include "Vorbel/Dropdown/DropdownPlacement.h"

namespace vorbel {

DropdownController::DropdownController(DropdownCards& cards, DropdownSurface& surface,
                                       const Screens& screens, MainExecutor& main,
                                       DropdownRoutes routes)
    : cards_(cards), surface_(surface), screens_(screens), main_(main),
      opened_(std::move(routes.opened)), link_(std::make_shared<DropdownController*>(this)) {
  // Made in the body because makeActions copies link_, which is declared after actions_ and so
  // would not exist yet in the initialiser list. Only `opened` has been moved out of the routes by
  // then.
  actions_ = makeActions(routes);
  surface_.setOnKey([this](const PanelKeyPress& key) { return handleKey(key); });
  surface_.setOnDismissed([this] { close(); });
  surface_.setOnContentResized([this] { schedulePlacement(); });
}

DropdownController::~DropdownController() {
  *link_ = nullptr;
  // These callbacks capture `this` directly, and the surface outlives the controller, so they must
  // be removed here.
  surface_.setOnKey({});
  surface_.setOnDismissed({});
  surface_.setOnContentResized({});
}

DropdownActions DropdownController::makeActions(const DropdownRoutes& routes) {
  std::weak_ptr<DropdownController*> link = link_;
  auto controller = [link]() -> DropdownController* {
    auto held = link.lock();
    return held ? *held : nullptr;
  };
  // Close first when the controller is still there, then take the route, if any, with the
  // anchor the dropdown hung from at hand.
  auto closing = [controller](auto route) {
    return [controller, route](const auto&... arguments) {
      if (DropdownController* self = controller()) {
        // Copied first, because close() resets anchor_.
        const std::optional<Rect> anchor = self->anchor_;
        self->close();
        self->actionAnchor_ = anchor;
      }
      if (route) route(arguments...);
      // Looked up again rather than reused: the route may have destroyed the controller.
      if (DropdownController* self = controller()) self->actionAnchor_.reset();
    };
  };
  DropdownActions actions;
  actions.toggleExpanded = [controller](const MachineID& id) {
    if (DropdownController* self = controller()) self->cards_.toggleExpanded(id);
  };
  actions.showDetail = closing(routes.showDetail);
  actions.showFloatingPanel = closing(routes.toggleFloatingPanel);
  actions.showSettings = closing(routes.showSettings);
  actions.showUpdate = closing(routes.showUpdate);
  // Quitting takes its route without closing the dropdown first.
  actions.quit = [route = routes.quit] {
    if (route) route();
  };
  actions.showAIModelsSettings = closing(routes.showAIModelsSettings);
  actions.showSpeedTest = closing(routes.showSpeedTest);
  actions.contentResized = [controller] {
    if (DropdownController* self = controller()) self->schedulePlacement();
  };
  actions.showFloatingPanelLayout = closing(routes.openFloatingPanelLayout);
  actions.sendFeedback = closing(routes.sendFeedback);
  actions.openOllama = routes.openOllama;
  return actions;
}

// The order matters: place() needs the anchor and asks for the fitting height, so the cards are
// opened before it, and the frame is set before the surface appears.
void DropdownController::show(const Rect& anchor) {
  anchor_ = anchor;
  if (opened_) opened_();
  cards_.setOpen(true);
  place();
  surface_.show();
  if (shownChanged_) shownChanged_(true);
}

// Does not check whether the dropdown is open, so a repeated call reports false again. With the
// anchor gone, a later place() does nothing.
void DropdownController::close() {
  surface_.hide();
  cards_.setOpen(false);
  anchor_.reset();
  if (shownChanged_) shownChanged_(false);
}

bool DropdownController::handleKey(const PanelKeyPress& key) {
  // Control-Shift-W does not count, while Escape closes with any modifiers.
  const bool controlOnly = key.control && !key.shift && !key.alt && !key.meta;
  if ((controlOnly && key.key == Qt::Key_W) || key.key == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

void DropdownController::schedulePlacement() {
  if (placementPending_) return;
  placementPending_ = true;
  std::weak_ptr<DropdownController*> link = link_;
  main_.post([link] {
    auto held = link.lock();
    if (!held || !*held) return;
    DropdownController& self = **held;
    // Cleared before placing, so a size change caused by the placement can schedule another one.
    self.placementPending_ = false;
    if (self.surface_.isVisible()) self.place();
  });
}

void DropdownController::place() {
  if (!anchor_) return;
  const std::optional<Rect> visible = visibleFrame(*anchor_);
  if (!visible) return;
  const Rect frame = dropdownFrame(*anchor_, *visible, surface_.fittingHeight());
  // Skipping an equal frame keeps size notices that change nothing from moving the window.
  if (frame != surface_.frame()) surface_.setFrame(frame);
}

void DropdownController::screensChanged() {
  if (isVisible()) close();
}

std::optional<Rect> DropdownController::visibleFrame(const Rect& anchor) const {
  const std::vector<ScreenInfo> screens = screens_.screens();
  std::vector<Rect> frames;
  // Kept in the order of `screens`, so the index found among the frames also picks the screen.
  for (const ScreenInfo& screen : screens) frames.push_back(screen.frame);
  const auto index = FloatingPanelPlacement::anchorScreen(anchor, frames);
  if (!index) return std::nullopt;
  return screens[*index].visibleFrame;
}

}  // namespace vorbel
