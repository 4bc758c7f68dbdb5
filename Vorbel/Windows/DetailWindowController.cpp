/*
 * Feeds one shared selection object from the board, the settings and the window's state, and the
 * views hosted in the window draw from it. A show picks the machine and makes the window if
 * needed; the window's own callbacks then report whether it is seen, which sets the selection's
 * visible flag and the sampling demand. That flag is followed in turn, so a change of it leads
 * back to refresh(), which fetches the entry and history. Two more followers carry chart size and
 * layout both ways between selection and settings. Callbacks registered outside the window check
 * alive_ before they touch the controller.
 */
#include "Vorbel/Windows/DetailWindowController.h"

#include "MonitorUI/DetailWindow/RunDetailRoot.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Vorbel/Startup/Following.h"

namespace vorbel {

DetailWindowController::DetailWindowController(AppModel& model, AppSettings& settings,
                                               std::shared_ptr<IOReportDemand> ioReport,
                                               SleepHoldsPoller::Read readSleepHolds, const Clock& clock,
                                               MainExecutor& main, RunReview* review, WindowPlacement placement)
    : model_(model),
      settings_(settings),
      ioReport_(std::move(ioReport)),
      readSleepHolds_(std::move(readSleepHolds)),
      clock_(clock),
      main_(main),
      review_(review),
      placement_(std::move(placement)),
      selection_(std::make_shared<DetailSelection>(MachineID::thisMac(), false, std::nullopt, nullptr,
                                                   DetailChartSize::standard, DetailLayout::standard(),
                                                   HistoryRange::fiveMinutes)),
      lastSavedChartSize_(settings.detailChartSize()),
      lastSavedLayout_(settings.detailLayout()) {
  // The saved size and layout go in before the followers below exist, so the selection, the
  // settings and the last saved values start out equal.
  selection_->setChartSize(settings.detailChartSize());
  selection_->setLayout(settings.detailLayout());
  model_.onBoardChange([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) boardChanged();
  });
  const std::weak_ptr<const void> owner = alive_;
  followChanges(
      main_, owner,
      [this] {
        // The history store is part of the followed value, so a store replaced for the same
        // machine also leads to a refresh.
        const MachineID machine = selection_->machine();
        return std::make_tuple(selection_->isVisible(), machine, model_.history(machine));
      },
      [this](const auto&) { refresh(); }, FirstValue::skip);
  followChanges(
      main_, owner, [this] { return std::make_pair(selection_->chartSize(), settings_.detailChartSize()); },
      [this](const auto&) { syncChartSize(); }, FirstValue::skip);
  followChanges(
      main_, owner, [this] { return std::make_pair(selection_->layout(), settings_.detailLayout()); },
      [this](const auto&) { syncLayout(); }, FirstValue::skip);
  followChanges(
      main_, owner, [this] { return selection_->range(); }, [this](const auto&) { followSlidingCharts(); },
      FirstValue::skip);
}

// At five minutes the charts slide a pixel at a time, several times a second: the window system
// moves what they showed. At the longer ranges nothing large slides, and the window's own copy
// of its picture would only cost a copy of each repaint.
void DetailWindowController::followSlidingCharts() {
  // There is no hosting view before the first show; makeWindow() calls this again once it has one,
  // so a range chosen earlier still counts.
  if (hosting_) hosting_->setMovesSlidPixels(selection_->range() == HistoryRange::fiveMinutes);
}

// Expires the weak pointers held by the board callback and the followers before any member is
// destroyed.
DetailWindowController::~DetailWindowController() { alive_.reset(); }

void DetailWindowController::makeWindow() {
  window_ = std::make_unique<DesktopWindow>("Details");
  auto* hosting = new HostingView(nullptr, userEnvironment(ColorScheme::dark));
  hosting->setRootView(View(RunDetailRoot{selection_, scroll_, review_, reviewPlace_}));
  hosting->setOpaque(true);  // its root fills the window with the charts' well colour
  hosting_ = hosting;
  followSlidingCharts();
  // Closed, it lets its views go like every window; what it opens again at lives here: the
  // grid's scroll position with the row heights it measured, and the review's place.
  window_->setContent(hosting);
  window_->setContentSize(contentSize, true, contentSize);
  window_->setOnWillClose([this] { windowWillClose(); });
  window_->setOnMinimizedChanged([this](bool) { updateVisibility(); });
  window_->setOnSeenChanged([this](bool) { updateVisibility(); });
  placement_.placeNew(*window_);
}

void DetailWindowController::show(const MachineID& machine) {
  selection_->setMachine(machine);
  if (!window_) makeWindow();
  placement_.show(*window_);
  // Has to come after the window is shown: on a first show the selection is not yet marked
  // visible, and only the visible window lets refresh() get past its early return. The poller
  // stays stopped in this pass; setting the flag below triggers the follower, whose refresh starts
  // it.
  refresh();
  const bool seen = window_->isVisible() && !window_->isMinimized();
  selection_->setIsVisible(seen);
  declareDemand(seen);
}

std::optional<double> DetailWindowController::scrollPosition() const {
  if (!scroll_->isShown()) return std::nullopt;
  return scroll_->offset();
}

void DetailWindowController::updateVisibility() {
  const bool seen = window_ && window_->isSeen();
  selection_->setIsVisible(seen);
  declareDemand(seen);
}

void DetailWindowController::windowWillClose() {
  selection_->setIsVisible(false);
  declareDemand(false);
  selection_->endLayoutSession();
}

void DetailWindowController::declareDemand(bool seen) {
  if (ioReport_) ioReport_->set(seen ? IOReportParts::all() : IOReportParts::none(), IOReportDemand::Viewer::detailWindow);
}

void DetailWindowController::boardChanged() {
  // Board changes are skipped while hidden; the refresh that follows becoming visible catches up.
  if (selection_->isVisible()) refresh();
}

void DetailWindowController::refresh() {
  if (!sleepHolds_ && readSleepHolds_) {
    // The callback holds the selection itself and not the controller, so a reading that arrives
    // late still has a live object to land in.
    sleepHolds_ = std::make_unique<SleepHoldsPoller>(
        readSleepHolds_, [selection = selection_](SleepHoldsReading holds) { selection->setSleepHolds(std::move(holds)); },
        clock_, main_);
  }
  // Stands before the early return, because hiding the window must stop the poller too.
  if (sleepHolds_) sleepHolds_->setRunning(selection_->isVisible());
  if (!selection_->isVisible() && (!window_ || !window_->isVisible())) return;
  const MachineID machine = selection_->machine();
  selection_->setEntry(model_.entry(machine));
  std::shared_ptr<const HistoryStore> history = model_.history(machine);
  if (history != selection_->history()) selection_->setHistory(std::move(history));
}

void DetailWindowController::syncChartSize() {
  // lastSavedChartSize_ is the value both sides last agreed on. If the selection still equals it,
  // the settings are what moved and the selection takes their value; otherwise the window's choice
  // is written to the settings. When both moved, the window wins.
  if (selection_->chartSize() == lastSavedChartSize_) {
    if (settings_.detailChartSize() != selection_->chartSize()) selection_->setChartSize(settings_.detailChartSize());
  } else {
    settings_.setDetailChartSize(selection_->chartSize());
  }
  lastSavedChartSize_ = settings_.detailChartSize();
}

void DetailWindowController::syncLayout() {
  // Same rule as syncChartSize(). Once both sides match, the follower's next run changes nothing,
  // so the two do not chase each other.
  if (selection_->layout() == lastSavedLayout_) {
    if (!(settings_.detailLayout() == selection_->layout())) selection_->setLayout(settings_.detailLayout());
  } else {
    settings_.setDetailLayout(selection_->layout());
  }
  lastSavedLayout_ = settings_.detailLayout();
}

}  // namespace vorbel
