/*
 * Runs the whole dropdown self-check as one coroutine: it lets start-up settle, takes five idle
 * CPU readings between the steps, and drives the detail window, the dropdown and a scratch
 * floating panel in turn. Each step returns its results to the run, which gathers them in one
 * report and ends the process with it. The order matters, because every reading describes the
 * state the steps before it left behind. An invisible window stands where a status item would be,
 * and its frame is the anchor the dropdown opens from.
 */
#include "Vorbel/SelfCheck/DropdownSelfCheck.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

#include <fmt/format.h>

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorUI/Charts/GraphMotion.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Uuid.h"
#include "Platform/Desktop/Windows/Panel.h"
#include "Vorbel/Dropdown/DropdownController.h"
#include "Vorbel/Dropdown/DropdownModel.h"
#include "Vorbel/Dropdown/DropdownPlacement.h"
#include "Vorbel/Dropdown/DropdownWindow.h"
#include "Vorbel/SelfCheck/CheckReport.h"
#include "Vorbel/SelfCheck/DetailWindowChecks.h"
#include "Vorbel/SelfCheck/IdleCPU.h"
#include "Vorbel/SelfCheck/WindowProbe.h"
#include "Vorbel/Startup/AppDelegate.h"
#include "Vorbel/Windows/FloatingPanelController.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel::DropdownSelfCheck {
namespace {

constexpr double kMenuBarMinimum = 24;
constexpr double kShortWait = 0.3;

// Shared by all steps, which take it by reference; the coroutine's own shared pointer keeps it
// alive across the waits. `space` is a placeholder until the run reads the real screens, just
// before the anchor window needs it.
struct Run {
  Parts parts;
  CheckTimer& timer;
  double readingSeconds;
  CheckReport report;
  ScreenSpace space{0};
};

// The invisible stand-in for a status item: borderless, never activated, fully transparent.
std::unique_ptr<QWidget> makeAnchorWindow(const Rect& frame, const ScreenSpace& space) {
  auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                       Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setWindowOpacity(0);
  // The anchor frame is in the y-up space, Qt's geometry counts y downward from the top, hence the
  // flip before placing.
  const Rect placed = space.flip(frame);
  window->setGeometry(int(placed.minX()), int(placed.minY()), int(placed.width()), int(placed.height()));
  window->show();
  return window;
}

ShadowState shadowOf(const DropdownWindow& window) {
  const ShadowWindow& shadow = window.shadow();
  return {shadow.isVisible(), shadow.passesInput(), shadow.frame()};
}

// Without a compositor the dropdown goes without its shadow window (it would be an opaque
// rectangle): there the shadow is right when it stays hidden.
bool shadowRight(const DropdownWindow& window, const Rect& panelFrame) {
  return window.look().shadow ? shadowCovers(shadowOf(window), panelFrame) : !window.shadow().isVisible();
}

// Acts on the visibility at the moment of the call, so a caller that wants the dropdown closed has
// to know it is still open; otherwise this opens it.
void toggle(Run& run, const Rect& anchor) {
  if (run.parts.window.isVisible()) {
    run.parts.dropdown.close();
  } else {
    run.parts.dropdown.show(anchor);
  }
}

// The room from the dropdown's top edge down within the visible frame, or none when there is no
// visible frame for the anchor. The `vorbel::` prefix picks the outer function, which this one
// would otherwise hide.
std::optional<double> availableHeight(const Run& run, const Rect& anchor) {
  const std::optional<Rect> visible = run.parts.dropdown.visibleFrame(anchor);
  if (!visible) return std::nullopt;
  return vorbel::availableHeight(dropdownEdge(anchor, *visible), *visible);
}

// `Parts` holds the window as const, while the probes need its panel's plain widget pointer; the
// cast bridges the two and nothing is changed through it here.
QWidget* dropdownPanel(const Run& run) { return const_cast<DropdownWindow&>(run.parts.window).panel().widget(); }

// `reading` stays empty when no available height was found, and the report then shows the dropdown
// reading as not taken.
struct DropdownOutcome {
  std::vector<CheckResult> results;
  std::optional<double> reading;
};

CheckStep<DropdownOutcome> checkDropdown(Run& run, const Rect& anchor) {
  DropdownOutcome out;
  // Without a height to compare with, the step ends before opening anything and yields no results.
  const std::optional<double> available = availableHeight(run, anchor);
  if (!available) co_return out;
  const DropdownWindow& window = run.parts.window;
  const auto check = [&out](std::string name, bool passed) { out.results.push_back({std::move(name), passed}); };

  toggle(run, anchor);
  co_await sleepFor(run.timer, kShortWait);
  const Rect collapsed = window.frame();
  check("opens", window.isVisible());
  check("one card wide", collapsed.width() == DropdownMetrics::width);
  // In the y-up space the top is `maxY`: an anchor whose lower edge is at 958 with a gap of 6
  // wants the top at 952, give or take 0.5.
  check("top 6 pt under the menu bar", std::abs(collapsed.maxY() - (anchor.minY() - DropdownMetrics::gap)) <= 0.5);
  check("shadow window under the panel", shadowRight(window, collapsed));
  printLine(fmt::format("collapsed: {} x {}, screen allows {}", wholePoints(collapsed.width()), wholePoints(collapsed.height()),
                    wholePoints(*available)));

  // A toggle, so the run counts on this Mac's card being collapsed at this point. The card stays
  // expanded from here on, for the reopening check and the idle reading.
  run.parts.cards.toggleExpanded(MachineID::thisMac());
  check("grows when expanded",
        co_await waitUntil(run.timer, [&] { return window.frame().height() > collapsed.height() + 1; }));
  const Rect expanded = window.frame();
  check("stays within the screen", expanded.height() <= *available + 0.5);
  // The height may grow only downward: the upper edge has to stay where it was when collapsed.
  check("top stays pinned", std::abs(expanded.maxY() - collapsed.maxY()) <= 0.5);
  check("shadow follows the panel", shadowRight(window, expanded));
  // Counts as capped within 0.5 pt of the limit: with 900 available, 899.8 is capped and 899 is
  // not.
  printLine(fmt::format("expanded: {} x {}{}", wholePoints(expanded.width()), wholePoints(expanded.height()),
                    expanded.height() >= *available - 0.5 ? ", capped, cards scroll" : ""));

  toggle(run, anchor);
  co_await sleepFor(run.timer, kShortWait);
  check("closes", !window.isVisible());
  check("shadow closes with it", !window.shadow().isVisible());

  toggle(run, anchor);
  // Read before any wait, to catch a dropdown that opens at another height and then grows. The
  // second height, after the wait, catches one that opens right and then changes.
  const Rect reopened = window.frame();
  co_await sleepFor(run.timer, kShortWait);
  const double heightNow = window.frame().height();
  printLine(fmt::format("reopened: {} x {}, then {}", wholePoints(reopened.width()), wholePoints(reopened.height()), wholePoints(heightNow)));
  check("reopens at expanded height", std::abs(reopened.height() - expanded.height()) <= 0.5 &&
                                          std::abs(heightNow - expanded.height()) <= 0.5);

  out.reading = co_await idleCPUPercent(run.timer, run.readingSeconds);
  // A dropdown that closed during the reading spoils it, since part of the time was measured
  // without it. It gets one more try, whose reading replaces the first; the check below looks at
  // the state after that.
  if (!window.isVisible()) {
    printLine("dropdown closed while measured (it lost focus), opening it again");
    QApplication::setActiveWindow(nullptr);
    toggle(run, anchor);
    co_await sleepFor(run.timer, kShortWait);
    out.reading = co_await idleCPUPercent(run.timer, run.readingSeconds);
  }
  check("dropdown stays open while measured", window.isVisible());
  QWidget* panel = dropdownPanel(run);
  check("dropdown numbers roll", WindowProbe::hostedContent(panel) && WindowProbe::rollingNumbers(panel) > 0);
  // The number of live levels goes into the check's name, so a failing line shows it. With graph
  // motion on at least one is wanted, with it off exactly none.
  const std::size_t levels = WindowProbe::liveLevels(panel);
  check(fmt::format("dropdown bars grow ({})", levels), GraphMotion::isOn(run.parts.arguments) ? levels >= 1 : levels == 0);
  // Guarded because toggling a dropdown that had closed by itself would open it again.
  if (window.isVisible()) toggle(run, anchor);
  co_await sleepFor(run.timer, kShortWait);
  co_return out;
}

// The panel of a second controller over scratch settings that are removed again afterwards.
CheckStep<std::vector<CheckResult>> checkFloatingPanel(Run& run) {
  std::vector<CheckResult> out;
  // A random UUID in the name keeps this store apart from the user's settings and from those of
  // other runs.
  DefaultsStore suite("dropdown-self-check-" + Uuid::random().uuidString());
  {
    // The inner block ends the panel first and then the settings, both of which work on the store,
    // before the store's domain is removed. The panel's surfaces also hold a pointer to these
    // settings.
    AppSettings settings(suite, run.parts.arguments, run.parts.measurementLocaleId);
    FloatingPanelLayout layout{.id = "self-check",
                               .name = "Self check",
                               .items = {FloatingPanelItem::stat(MenuBarItem::cpuTemp), FloatingPanelItem::stat(MenuBarItem::cpuLoad),
                                         FloatingPanelItem::stat(MenuBarItem::gpuLoad),
                                         FloatingPanelItem::stat(MenuBarItem::memoryPressure),
                                         FloatingPanelItem::stat(MenuBarItem::power)}};
    settings.setFloatingPanelLayouts(FloatingPanelLayouts({layout}, "self-check"));
    settings.setFloatingPanelFirstRunPending(false);
    FloatingPanelController panel(
        run.parts.model, settings, suite,
        FloatingPanelController::Services{run.parts.screens, run.parts.main, ContinuousClock::shared(), nullptr,
                                          run.parts.arguments, hostedFloatingPanelSurfaces(&settings), {}});
    panel.setRouter(&run.parts.router);
    if (!panel.isVisible()) panel.open();
    co_await sleepFor(run.timer, kShortWait);
    QWidget* found = WindowProbe::visibleWindowOfKind(panelWindowKind(PanelKind::floating));
    if (WindowProbe::hostedContent(found)) {
      // Counted before the panel closes, while its content is still showing. More than 3 means at
      // least four rolling numbers from a layout of five stats. A panel without hosted content
      // adds no result.
      const std::size_t numbers = WindowProbe::rollingNumbers(found);
      panel.close(false);
      co_await sleepFor(run.timer, kShortWait);
      out.push_back({fmt::format("floating panel numbers roll ({})", numbers), numbers > 3});
    }
  }
  suite.removeDomain();
  co_return out;
}

[[noreturn]] void finish(const CheckReport& report) { finishRun(report.lines(), report.exitStatus()); }

// The five idle readings, in the order they are printed, none taken yet.
std::vector<IdleReading> idleReadings() {
  return {{"nothing opened", {}},
          {"after detail window opened and closed, dropdown never opened, IOReport held at 1 Hz", {}},
          {"dropdown open, this Mac expanded", {}},
          {"detail window open", {}},
          {"after closing everything, IOReport not held", {}}};
}

// Takes the shared pointer by value, so the run's state sits in the coroutine's frame as long as
// the run does. The numbers used for `readings` below are positions in the list from
// `idleReadings`.
CheckTask runChecks(std::shared_ptr<Run> run) {
  CheckReport& report = run->report;
  report.readings = idleReadings();
  co_await sleepFor(run->timer, settleSeconds);
  report.readings[0].percent = co_await idleCPUPercent(run->timer, run->readingSeconds);
  // Stays in this frame until the end, as its steps use it across their waits; its plain IOReport
  // pointer is backed by the shared one in `parts`.
  DetailChecks detail{run->parts.router, run->timer, run->readingSeconds, run->parts.ioReport.get(), printLine};
  report.add(co_await detail.checkOpensAndCloses());
  // IOReport is held for this reading alone. It becomes the closed side of the detail window's
  // cost, so it includes the sampling an open window is compared against.
  if (auto* demand = run->parts.ioReport.get()) demand->set(IOReportParts::all(), IOReportDemand::Viewer::selfCheck);
  report.readings[1].percent = co_await idleCPUPercent(run->timer, run->readingSeconds);
  if (auto* demand = run->parts.ioReport.get()) demand->set(IOReportParts::none(), IOReportDemand::Viewer::selfCheck);

  run->space = run->parts.screens.space();
  const std::vector<ScreenInfo> screens = run->parts.screens.screens();
  // The first screen in the list is taken as the main one; an empty list leads to the fallback
  // frame.
  const Rect anchor = menuBarAnchorFrame(screens.empty() ? std::nullopt : std::optional(screens.front()));
  std::unique_ptr<QWidget> anchorWindow = makeAnchorWindow(anchor, run->space);
  DropdownOutcome dropdown = co_await checkDropdown(*run, anchor);
  report.add(dropdown.results);
  report.readings[2].percent = dropdown.reading;
  anchorWindow->hide();

  report.add(co_await checkFloatingPanel(*run));
  DetailChecks::WindowOutcome window = co_await detail.checkWindow();
  report.add(window.results);
  report.readings[3].percent = window.reading;
  // Taken before the cost check, which may open the detail window again for its second pair.
  report.readings[4].percent = co_await idleCPUPercent(run->timer, run->readingSeconds);
  // No reading means the detail window was not found, so there is no cost to judge. The closed
  // reading was stored above on every path here.
  if (window.reading) {
    CheckResult cost = co_await detail.checkCost(*report.readings[1].percent, *window.reading);
    report.results.push_back(std::move(cost));
  }
  finish(report);
}

}  // namespace

Rect menuBarAnchorFrame(const std::optional<ScreenInfo>& mainScreen) {
  const Rect frame = mainScreen ? mainScreen->frame : Rect{{0, 0}, {1512, 982}};
  const Rect visible = mainScreen ? mainScreen->visibleFrame : frame;
  // A hidden menu bar leaves no difference between the frames, so 24 is used. Without a screen
  // this gives x 1512 - 320 = 1192, y 982 - 24 = 958, and a size of 200 x 24.
  const double menuBar = std::max(frame.maxY() - visible.maxY(), kMenuBarMinimum);
  return Rect{{frame.maxX() - 320, frame.maxY() - menuBar}, {200, menuBar}};
}

bool shadowCovers(const ShadowState& shadow, const Rect& panel) {
  // Left, right and below must be strictly beyond the panel; below means a smaller `minY` in the
  // y-up space. A panel from 200 to 900 in y fits a shadow from 170 to 900, not one that also
  // starts at 200.
  return shadow.visible && shadow.passesInput && shadow.frame.minX() < panel.minX() &&
         shadow.frame.maxX() > panel.maxX() && shadow.frame.minY() < panel.minY() &&
         std::abs(shadow.frame.maxY() - panel.maxY()) <= 0.5;
}

// Runs up to the first wait before it returns; the rest happens from the timer, which is kept by
// reference and has to outlive the run.
void start(Parts parts, CheckTimer& timer, double readingSeconds) {
  runChecks(std::make_shared<Run>(Run{std::move(parts), timer, readingSeconds, {}}));
}

}  // namespace vorbel::DropdownSelfCheck
