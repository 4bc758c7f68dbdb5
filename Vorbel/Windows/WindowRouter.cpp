/*
 * Passes each request to the window it concerns and sends the usage event of those openings that
 * have one. The window pointers, the review and the usage are checked before use, so a call made
 * while one is unset just leaves that part out. The review is changed before the detail window is
 * told to show.
 */
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {

void WindowRouter::track(UsageEvent event) const {
  if (usage_) usage_->track(event);
}

void WindowRouter::openMachine(const MachineID& machine) {
  if (review_) {
    review_->setUnavailableNotice(false);
    review_->setShowsDetails(false);
  }
  if (windows_.detail) windows_.detail->show(machine);
}

void WindowRouter::showDetail(const MachineID& machine) {
  if (windows_.detail) windows_.detail->show(machine);
  track(UsageEvent::detailOpened);
}

void WindowRouter::showSettings() {
  track(UsageEvent::settingsOpened);
  if (windows_.settings) windows_.settings->show();
}

void WindowRouter::showAIModelsSettings() {
  if (windows_.settings) windows_.settings->showAIModels();
}

void WindowRouter::showSpeedTest() {
  if (windows_.speedTest) windows_.speedTest->show();
}

void WindowRouter::openRecordedRequest(const std::string& identity) {
  // The review picks the request and shows it, or raises its notice that the request is gone;
  // the detail window shows either.
  if (review_) review_->showRequest(identity);
  if (windows_.detail) windows_.detail->show(MachineID::thisMac());
}

void WindowRouter::toggleFloatingPanel() {
  FloatingPanelWindow* panel = windows_.floatingPanel;
  if (!panel) return;
  if (panel->isVisible()) {
    panel->close(true);
  } else {
    panel->open();
  }
  // Asked after the switch, so the event follows the state the panel ended in and not the branch
  // taken.
  if (panel->isOpen()) track(UsageEvent::floatingPanelOpened);
}

void WindowRouter::openFloatingPanel(const std::string& layoutID) {
  // Done before the panel is looked for: the choice is kept even without a panel, and is in place
  // when one opens.
  settings_.changeFloatingPanelLayouts([&](FloatingPanelLayouts& layouts) { layouts.select(layoutID); });
  FloatingPanelWindow* panel = windows_.floatingPanel;
  if (!panel) return;
  if (!panel->isVisible()) panel->open();
  track(UsageEvent::floatingPanelOpened);
}

void WindowRouter::setFloatingPanel(bool open) {
  FloatingPanelWindow* panel = windows_.floatingPanel;
  if (!panel) return;
  if (open) {
    if (!panel->isVisible()) panel->open();
    track(UsageEvent::floatingPanelOpened);
  } else if (panel->isVisible()) {
    panel->close(true);
  }
}

}  // namespace vorbel
