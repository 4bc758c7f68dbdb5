/*
 * Drives the floating panel through a surface made by a factory, whose events come back through
 * the hooks. Opening places the panel from stored spots, a migrated older corner or a default, and
 * seen changes then switch the rows and the sampling demand on or off. Delayed work, such as
 * saving a drag or retrying the first-run choice, sleeps in a Task and is posted back to the main
 * executor, where alive_ is checked before it runs. Layout changes go through the settings, and
 * followers set up in the constructor react to them.
 */
#include "Vorbel/Windows/FloatingPanelController.h"

#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "MonitorUI/FloatingPanel/FloatingPanelPlacement.h"
#include "Vorbel/Dropdown/DropdownRoot.h"
#include "Vorbel/Startup/Following.h"
#include "Vorbel/Startup/LaunchArguments.h"
#include "Vorbel/Windows/WindowRouter.h"
#include "ZidedezUzar/Layouts/FloatingPanelFirstRun.h"

namespace vorbel {

namespace {

// Shortest decimal form with at least one digit after the point: 1200 is "1200.0".
std::string decimal(double value) {
  // Text with a point or an exponent is left alone, and so are nan and inf, which both contain an
  // n: 12.5 stays "12.5".
  std::string text = fmt::format("{}", value);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

bool needsPowerAndGPU(const FloatingPanelLayout& layout) {
  for (const FloatingPanelItem& item : layout.items) {
    if (item.ioReportParts().contains(IOReportParts::powerAndGPU())) return true;
  }
  return false;
}

}  // namespace

// services_ must stay declared before rows_, because rows_ takes its clock and executor from the
// member; the parameter has been moved from by then.
FloatingPanelController::FloatingPanelController(AppModel& model, AppSettings& settings, DefaultsStore& defaults,
                                                 Services services)
    : model_(model),
      settings_(settings),
      defaults_(defaults),
      services_(std::move(services)),
      rows_([&model] { return model.board(); }, [&clock = services_.clock] { return clock.now(); }, services_.main) {
  // A change of the drawn layout changes the parts asked for, without touching the rows.
  followChanges(services_.main, alive_, [this] { return settings_.floatingPanelLayouts().drawn(); },
                [this](const FloatingPanelLayout&) { declareDemand(); }, FirstValue::skip);
  // A user who picks or edits a layout has chosen: the first-run choice must not override it.
  followChanges(services_.main, alive_, [this] { return settings_.floatingPanelLayouts(); },
                [this](const FloatingPanelLayouts&) { endFirstRunChoice(); }, FirstValue::skip);
}

FloatingPanelController::~FloatingPanelController() {
  // Goes first, so work already posted to the main executor finds the controller gone. The tasks
  // are dropped next, while services_, which they read through the controller, still exists. An
  // unsaved drag is not written here; close() and appWillTerminate() do that.
  alive_.reset();
  pendingDragSave_ = Task();
  firstRunChoice_ = Task();
  statusLineTask_ = Task();
  if (services_.ioReport) services_.ioReport->set(IOReportParts::none(), IOReportDemand::Viewer::floatingPanel);
}

FloatingPanelHooks FloatingPanelController::hooks() {
  // The window lives inside the controller, so its hooks may hold it.
  return {
      .moved = [this](bool byDrag) { moved(byDrag); },
      .seenChanged = [this] { updateLiveState(panel_->isSeen()); },
      .sizeChanged = [this] { requestResize(); },
      .menu = [this] { return contextMenu(); },
      .pickLayout = [this](const std::string& id) { pickLayout(id); },
      .editLayouts = [this] { editLayouts(); },
      .openDetails = [this] { openDetails(); },
      .closeFromMenu = [this] { closeFromMenu(); },
      .showDetail = [this](const MachineID& machine) { showDetail(machine); },
  };
}

void FloatingPanelController::open() {
  if (!panel_) panel_ = services_.makeSurface(rows_, hooks());
  isOpen_ = true;
  // The rows go live before the frame is worked out, because that measures the content they fill.
  rows_.setLive(true);
  startFirstRunChoiceIfNeeded();
  panel_->setFrame(frameForOpening());
  panel_->show();
  defaults_.set(wasOpenKey, true);
  updateLiveState(panel_->isVisible());
}

void FloatingPanelController::close(bool remember) {
  // Must come before hiding: recordSpot() ignores a panel that is not visible, so the last drag
  // would be lost.
  flushPendingDragSave();
  if (panel_) panel_->hide();
  isOpen_ = false;
  // Without `remember` the stored flag stays as it was, so a panel open at quit comes back at the
  // next launch.
  if (remember) defaults_.set(wasOpenKey, false);
  if (panel_) updateLiveState(panel_->isSeen());
}

Size FloatingPanelController::fittingSize() const {
  const Size size = panel_ ? panel_->fittingSize() : Size{1, 1};
  // Rounds up to whole points so that no content is cut off, and never goes below one: 240.2 by 0
  // becomes 241 by 1.
  return {std::max(1.0, std::ceil(size.width)), std::max(1.0, std::ceil(size.height))};
}

std::vector<FloatingPanelDisplay> FloatingPanelController::currentDisplays() const {
  std::vector<FloatingPanelDisplay> displays;
  for (const ScreenInfo& screen : services_.screens.screens()) {
    // Spots are kept per display id, so a screen without an id cannot take part; visibleFrames()
    // still includes it.
    if (!screen.id.empty()) displays.push_back({screen.id, screen.frame, screen.visibleFrame});
  }
  return displays;
}

std::vector<Rect> FloatingPanelController::visibleFrames() const {
  std::vector<Rect> visible;
  for (const ScreenInfo& screen : services_.screens.screens()) visible.push_back(screen.visibleFrame);
  return visible;
}

// Never larger than the screen it opens on: what does not fit stays out of sight at its right
// and bottom, instead of running off the screen.
Rect FloatingPanelController::frameForOpening() {
  return FloatingPanelPlacement::fittedOnScreen(unfittedFrameForOpening(), visibleFrames());
}

Rect FloatingPanelController::unfittedFrameForOpening() {
  // Cleared first, so that only the default spot at the end sets it; a panel at a remembered spot
  // grows from its top-left corner.
  keepsTopRight_ = false;
  const Size size = fittingSize();
  const std::vector<FloatingPanelDisplay> displays = currentDisplays();
  const FloatingPanelSpots spots = loadSpots(size, displays);
  if (auto frame = FloatingPanelPlacement::openingFrame(size, spots, displays)) return *frame;
  const std::vector<ScreenInfo> screens = services_.screens.screens();
  // With no screen at all, the panel keeps its last origin.
  if (screens.empty()) return {panel_ ? panel_->frame().origin : Point{}, size};
  std::size_t index = 0;  // the primary screen, unless the pointer is on another
  if (auto pointer = services_.screens.pointer()) {
    std::vector<Rect> frames;
    for (const ScreenInfo& screen : screens) frames.push_back(screen.frame);
    index = FloatingPanelPlacement::screenIndex(*pointer, frames).value_or(0);
  }
  keepsTopRight_ = true;
  return FloatingPanelPlacement::defaultFrame(size, screens[index].visibleFrame);
}

FloatingPanelSpots FloatingPanelController::loadSpots(Size size, const std::vector<FloatingPanelDisplay>& displays) {
  // Any stored text ends the search, even if it cannot be decoded, so the older corner is read
  // only while this key is absent.
  if (auto text = defaults_.string(spotsKey)) {
    auto decoded = FloatingPanelSpots::fromJson(*text);
    return decoded ? *decoded : FloatingPanelSpots::empty();
  }
  const std::optional<Point> corner = legacyTopLeft();
  if (!corner) return FloatingPanelSpots::empty();
  FloatingPanelSpots migrated = FloatingPanelPlacement::migrating(*corner, size, displays);
  // Saving at once makes the migration a one-time step: the next load finds the new key.
  saveSpots(migrated);
  return migrated;
}

void FloatingPanelController::saveSpots(const FloatingPanelSpots& spots) { defaults_.set(spotsKey, spots.json()); }

std::optional<Point> FloatingPanelController::legacyTopLeft() const {
  const auto corner = defaults_.dictionary(legacyTopLeftKey);
  if (!corner) return std::nullopt;
  const auto x = corner->find("x"), y = corner->find("y");
  // Half a corner is useless, so both coordinates must be present and numeric, and finite as
  // checked below.
  if (x == corner->end() || y == corner->end() || !x->second.is_number() || !y->second.is_number()) {
    return std::nullopt;
  }
  const double px = x->second.get<double>(), py = y->second.get<double>();
  if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
  return Point{px, py};
}

void FloatingPanelController::updateLiveState(bool seen) {
  rows_.setLive(seen);
  // Set before declareDemand(), which reads it.
  isSeen_ = seen;
  declareDemand();
}

void FloatingPanelController::declareDemand() {
  if (!services_.ioReport) return;
  // Needs both a seen panel and a drawn layout with such an item, so this runs again when either
  // one changes.
  const bool needed = isSeen_ && needsPowerAndGPU(settings_.floatingPanelLayouts().drawn());
  services_.ioReport->set(needed ? IOReportParts::powerAndGPU() : IOReportParts::none(),
                          IOReportDemand::Viewer::floatingPanel);
}

Task FloatingPanelController::after(Duration delay, std::function<void()> work, bool evenIfCutShort) {
  std::weak_ptr<int> alive = alive_;
  return Task([this, delay, alive, evenIfCutShort, work = std::move(work)](std::stop_token stop) {
    // Sleeps on the task's side and only posts to the main executor. A cancel can come during the
    // sleep or between the post and its turn, so it is checked in both places; `evenIfCutShort`
    // skips both checks, but never the one for a destroyed controller.
    const bool reached = services_.clock.sleepFor(delay, Duration::zero(), stop);
    if (!reached && !evenIfCutShort) return;
    services_.main.post([alive, stop, evenIfCutShort, work] {
      if (!alive.expired() && (evenIfCutShort || !stop.stop_requested())) work();
    });
  });
}

void FloatingPanelController::moved(bool byDrag) {
  // Moves made by code (resizing, re-placing) happen with the button up.
  if (!byDrag || !panel_->dragStarted()) return;
  keepsTopRight_ = false;
  // Each move replaces the waiting task, which restarts the delay: moves at 0, 200 and 400 ms give
  // one save at about 900 ms.
  pendingDragSave_ = after(dragSaveDelay, [this] {
    pendingDragSave_ = Task();  // its thread has posted this and ended
    recordSpot();
  });
}

void FloatingPanelController::recordSpot() {
  if (!panel_ || !panel_->isVisible()) return;
  const Rect frame = panel_->frame();
  const std::vector<FloatingPanelDisplay> displays = currentDisplays();
  // Starts from the stored spots, since the result replaces the whole stored value.
  saveSpots(FloatingPanelPlacement::recording(frame, loadSpots(frame.size, displays), displays));
}

void FloatingPanelController::flushPendingDragSave() {
  // With no drag waiting there is nothing to record, so a position set by code is not stored as
  // the user's choice.
  if (!pendingDragSave_.isRunning()) return;
  pendingDragSave_ = Task();
  recordSpot();
}

void FloatingPanelController::requestResize() {
  // Several size changes before the posted work runs lead to one resize.
  if (resizePending_) return;
  resizePending_ = true;
  std::weak_ptr<int> alive = alive_;
  services_.main.post([this, alive] {
    if (alive.expired()) return;
    // Cleared before the panel is resized, so a size change caused by the resize itself can ask
    // again.
    resizePending_ = false;
    if (!panel_) return;
    const Size size = fittingSize();
    const Rect old = panel_->frame();
    // With an old frame from x 1000 to 1300 and a new width of 360, the left edge becomes 940 when
    // the right edge is kept, and stays 1000 otherwise. The y axis points up, so taking the height
    // from maxY keeps the top edge in place.
    const double left = keepsTopRight_ ? old.maxX() - size.width : old.minX();
    const Rect grown{{left, old.maxY() - size.height}, size};
    const Rect fitted = FloatingPanelPlacement::fittedOnScreen(grown, visibleFrames());
    if (fitted.size != old.size) panel_->setFrame(fitted);
  });
}

void FloatingPanelController::screensChanged() {
  if (!isVisible()) return;
  // Writes a waiting drag first, so the spots loaded below include it.
  flushPendingDragSave();
  const Rect current = panel_->frame();
  // At its whole size again, which a larger screen may hold where a smaller one cut it down.
  const Size size = fittingSize();
  const Rect whole{{current.minX(), current.maxY() - size.height}, size};
  const std::vector<FloatingPanelDisplay> displays = currentDisplays();
  const FloatingPanelSpots spots = loadSpots(whole.size, displays);
  std::vector<Rect> visible;
  for (const FloatingPanelDisplay& display : displays) visible.push_back(display.visibleFrame);
  // A spot remembered for the present displays comes first; failing that, the panel stays where it
  // is, moved only as far as the screens require.
  const Rect placed = FloatingPanelPlacement::restoredFrame(whole.size, spots, displays)
                          .value_or(FloatingPanelPlacement::keptOnScreen(whole, visible));
  const Rect frame = FloatingPanelPlacement::fittedOnScreen(placed, visible);
  if (frame != current) panel_->setFrame(frame);
}

std::optional<MachineID> FloatingPanelController::machineToOpen() const {
  // Takes the first row in board order that is set up, and none if there is no such row.
  for (const MachineCardModel& row : rows_.rows()) {
    if (row.presence != MachineCardModel::Presence::notSetUp) return row.id;
  }
  return std::nullopt;
}

FloatingPanelMenu FloatingPanelController::contextMenu() const {
  return FloatingPanelMenu(settings_.floatingPanelLayouts(), machineToOpen().has_value(),
                           thisMachineHasBattery(rows_.rows()));
}

void FloatingPanelController::pickLayout(const std::string& layoutID) {
  // Only the settings change here; the followers then update the demand and end a running
  // first-run choice.
  settings_.changeFloatingPanelLayouts([&](FloatingPanelLayouts& layouts) { layouts.select(layoutID); });
}

void FloatingPanelController::editLayouts() {
  if (router_ && router_->windows().settings) router_->windows().settings->showFloatingPanelLayouts();
}

void FloatingPanelController::openDetails() {
  if (auto machine = machineToOpen()) showDetail(*machine);
}

void FloatingPanelController::showDetail(const MachineID& machine) {
  if (router_) router_->showDetail(machine);
}

void FloatingPanelController::openAfterLaunch() {
  const bool asked = hasArgument(services_.arguments, openArgument);
  if (!asked && !defaults_.boolValue(wasOpenKey).value_or(false)) return;
  std::weak_ptr<int> alive = alive_;
  services_.main.post([this, alive] {
    // Checked when the posted work runs, because a toggle would close a panel that was opened in
    // the meantime.
    if (!alive.expired() && !isVisible() && router_) router_->toggleFloatingPanel();
  });
  if (!asked) return;
  // Only a launch with the argument reports a status line, after a delay that gives the posted
  // opening time to finish.
  statusLineTask_ = after(statusLineDelay, [this] {
    if (!panel_) return;
    const std::string line = statusLine();
    if (services_.writeStatus) services_.writeStatus(line);
    else std::cerr << line << std::flush;
  }, true);
}

std::string FloatingPanelController::statusLine() const {
  const Rect frame = panel_ ? panel_->frame() : Rect{};
  return fmt::format("floating panel open: {}, frame ({}, {}, {}, {}), level {}\n", isVisible() ? "true" : "false",
                     decimal(frame.minX()), decimal(frame.minY()), decimal(frame.size.width),
                     decimal(frame.size.height), floatingLevel);
}

void FloatingPanelController::startFirstRunChoiceIfNeeded() {
  // Opening again while a choice is running must not start a second one or reset its count.
  if (!settings_.floatingPanelFirstRunPending() || choosingFirstRun_) return;
  choosingFirstRun_ = true;
  firstRunTried_ = 0;
  std::weak_ptr<int> alive = alive_;
  services_.main.post([this, alive] {
    if (!alive.expired()) tryFirstRunChoice();
  });
}

// One try a second; after the tenth undecided try and its wait, the general layout.
void FloatingPanelController::tryFirstRunChoice() {
  using FloatingPanelFirstRun::Verdict;
  // A cancelled retry can still arrive, because it is scheduled with `evenIfCutShort`; this flag
  // is what stops it.
  if (!choosingFirstRun_) return;
  if (!settings_.floatingPanelFirstRunPending()) return endFirstRunChoice();  // the user chose meanwhile
  // The count holds the tries already made: calls at about 0 to 9 seconds raise it from 0 to 10,
  // and the call at about 10 seconds finds 10 and settles on the general layout.
  if (firstRunTried_ == firstRunTries) return applyFirstRunVerdict(Verdict::general);
  ++firstRunTried_;
  const MachineEntry* entry = model_.board().entry(MachineID::thisMac());
  const MetricsSnapshot* snapshot =
      entry && entry->status == MachineStatus::live && entry->snapshot ? &*entry->snapshot : nullptr;
  const Verdict verdict = FloatingPanelFirstRun::verdict(snapshot);
  if (verdict != Verdict::undecided) return applyFirstRunVerdict(verdict);
  firstRunChoice_ = after(firstRunRetry, [this] { tryFirstRunChoice(); }, true);
}

void FloatingPanelController::endFirstRunChoice() {
  choosingFirstRun_ = false;
  firstRunChoice_ = Task();
  if (settings_.floatingPanelFirstRunPending()) settings_.setFloatingPanelFirstRunPending(false);
}

void FloatingPanelController::applyFirstRunVerdict(FloatingPanelFirstRun::Verdict verdict) {
  // Ends the choice before changing the layouts, since that change makes the follower call
  // endFirstRunChoice() again, which then finds nothing left to clear.
  endFirstRunChoice();
  const bool ollamaAnswers = verdict == FloatingPanelFirstRun::Verdict::localAI;
  settings_.changeFloatingPanelLayouts([&](FloatingPanelLayouts& layouts) { layouts.chooseFirstRun(ollamaAnswers); });
}

}  // namespace vorbel
