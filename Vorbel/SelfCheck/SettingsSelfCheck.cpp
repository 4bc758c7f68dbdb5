/*
 * Opens the real settings window and works it by key events and page switches, comparing idle CPU
 * before it opens with idle CPU after it closes. Steps act through the controller's navigation or
 * send a key to the focused widget, then read back page, focus, search text and visibility. The
 * General page is the common starting point, so steps that switch pages return to it. Pure helpers
 * at the end reduce the focus ids gathered by tabbing to labels, expected stops or a count.
 * Closing comes last, since the other steps need the window open.
 */
#include "Vorbel/SelfCheck/SettingsSelfCheck.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "MonitorModel/Settings/SettingsPage.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/LoginItem/AutostartLoginItem.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Vorbel/SelfCheck/CheckReport.h"
#include "Vorbel/SelfCheck/IdleCPU.h"
#include "Vorbel/Services/SystemLoginItem.h"
#include "Vorbel/Windows/SettingsWindowController.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel::SettingsSelfCheck {
namespace {

using Match = StopRule::Match;

// The waits between the steps, in seconds.
constexpr double kAfterOpening = 0.5;
constexpr double kAfterPageSwitch = 0.15;
constexpr double kAfterTab = 0.12;
constexpr double kAfterShowingPage = 0.3;
constexpr double kAfterQuickTab = 0.08;
constexpr double kAfterSpace = 0.2;
constexpr double kBeforeCloseKey = 0.3;
constexpr double kAfterClosing = 1;

// Serves twice: as the number of stops recorded from the General page, and as the most Tabs
// allowed to reach the Alerts entry from there.
constexpr int kTabsFromGeneral = 14;
// Of the 14 recorded stops at least 10 must differ, which leaves room for a few repeats but fails
// a focus that stays put or circles among a few controls.
constexpr std::size_t kDistinctStopsWanted = 10;
constexpr int kMenuBarTabs = 50;
constexpr int kFloatingPanelTabs = 76;
constexpr int kAIModelsTabs = 40;
constexpr std::string_view kAlertsEntry = "page.alerts";
constexpr std::string_view kOpenMenuBar = "Open Menu bar";

// Kept by the run's shared pointer while the steps use it by reference. Window and navigation are
// asked from the controller on each use, so no step holds on to a window from before it was
// opened.
struct Run {
  Parts parts;
  CheckTimer& timer;
  double readingSeconds;
  CheckReport report;

  SettingsNavigation& navigation() { return parts.controller.navigation(); }
  DesktopWindow* window() { return parts.controller.window(); }
  void check(std::string name, bool passed) { report.results.push_back({std::move(name), passed}); }
  // Starts no timer by itself: the wait begins when the result is awaited.
  CheckSleep wait(double seconds) { return sleepFor(timer, seconds); }
};

// As the Settings… command opens it: the usage event (never sent in a check run), then the window.
void openWindow(Run& run) {
  if (run.parts.router) run.parts.router->showSettings();
}

// A window that does not exist counts as not visible, so this can be asked at any point of the
// run.
bool isVisible(Run& run) { return run.window() && run.window()->isVisible(); }

// A key-down event to the settings window: to the control holding Qt's focus in it, as the
// application hands a typed key on, or, for the close key, to the window itself. No window:
// nothing to address the event to, and nothing is delivered.
bool press(Run& run, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool toWindow = false) {
  DesktopWindow* window = run.window();
  if (!window) return false;
  // When no control in the window has the focus, the key goes to the window's own widget, so it is
  // still delivered.
  QWidget* target = toWindow ? window->widget() : window->widget()->focusWidget();
  if (!target) target = window->widget();
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  // `sendEvent` handles the event before it returns. That is why the event can live on the stack
  // and why callers may check the effect of a key straight away. The `true` below says it was
  // delivered, not that anything reacted to it.
  QApplication::sendEvent(target, &event);
  return true;
}

bool pressTab(Run& run) { return press(run, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); }
bool pressSpace(Run& run) { return press(run, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); }
bool pressEscape(Run& run) { return press(run, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")); }
// Goes past the focused control to the window, where the close shortcut is expected to act.
bool pressCloseKey(Run& run) { return press(run, Qt::Key_W, Qt::ControlModifier, QStringLiteral("w"), true); }

// The height left by panels and docks on the window's screen; none without a screen, and the fit
// check then passes for lack of a limit.
std::optional<double> screenVisibleHeight(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return std::nullopt;
  return double(screen->availableGeometry().height());
}

// The window's size, title and screen fit.
void checkFrame(Run& run) {
  DesktopWindow& window = *run.window();
  const HostingView* content = run.parts.controller.hostingView();
  // Missing content reads as 0 x 0, which fails the width and minimum height checks instead of
  // stopping the run.
  const double width = content ? content->width() : 0;
  const double height = content ? content->height() : 0;
  printLine(fmt::format("settings window: {} x {}", wholePoints(width), wholePoints(height)));
  const std::optional<double> visibleHeight = screenVisibleHeight(*window.widget());
  const double expected = SettingsWindowController::contentHeight(visibleHeight);
  run.check("opens", window.isVisible());
  run.check("titled Settings", window.title() == "Settings");
  run.check("width matches the view", std::abs(width - SettingsWindowController::width) < 0.5);
  run.check("height is the preferred one, or the screen's", std::abs(height - expected) < 0.5);
  run.check("tall enough to use", height > 400);
  run.check("fits on the screen", !visibleHeight || window.frame().height() <= *visibleHeight + 0.5);
}

CheckStep<bool> everyPageOpens(Run& run) {
  // The size before the first switch is the measure for every page: a page that makes the window
  // grow or shrink counts as not opened.
  const Size noted = run.window()->frame().size;
  bool all = true;
  for (SettingsPage page : allCases<SettingsPage>()) {
    run.navigation().show(page);
    co_await run.wait(kAfterPageSwitch);
    const Size size = run.window()->frame().size;
    const bool opened = isVisible(run) && size == noted && run.navigation().page() == page;
    // A failed page does not end the loop, so each page still gets its own printed line.
    all = all && opened;
    printLine(fmt::format("page {}: {} at {} x {}", title(page), opened ? "opened" : "FAILED", wholePoints(size.width),
                          wholePoints(size.height)));
  }
  // Leaves General showing for the Tab stops, which are counted from there.
  run.navigation().show(SettingsPage::general);
  co_return all;
}

// Set on the window itself, so menus, tooltips and the window's background are dark whatever
// the desktop's own scheme is.
bool ownsDarkLook(const QWidget& window) {
  // The attribute tells that a palette was set on this widget itself; the lightness runs from 0 to
  // 255, so below 128 is the darker half. Both are needed: a dark palette taken over from the
  // desktop does not pass.
  return window.testAttribute(Qt::WA_SetPalette) && window.palette().color(QPalette::Window).lightness() < 128;
}

void checkLoginStatus(Run& run) {
  const LoginItem* item = run.parts.controller.loginItem();
  // A second login item, read directly for the printed comparison. The check below looks at the
  // controller's own item alone, which must exist and have a status other than unavailable.
  const AutostartLoginItem system(AutostartLoginItem::standardFolder().value_or(std::filesystem::path()),
                                  {runningProgram().string()});
  printLine(fmt::format("login status read: {} (system: {})", item ? rawValue(item->status()) : std::string_view("none"),
                        systemLoginStatus(system.status())));
  printLine(fmt::format("running from the installed copy: {}",
                        item ? (item->isInstalledCopy() ? "true" : "false") : "unknown"));
  run.check("login status is a known one", item && item->status() != LoginItemStatus::unavailable);
}

// Having no focus is written down as "none", so each Tab press yields one record.
std::string focusedRecord(Run& run) { return run.navigation().focused().value_or("none"); }

// Records where the focus rests after each of the 14 Tabs, repeats included. The wait comes before
// the reading, to give the focus time to move.
CheckStep<std::vector<std::string>> tabStops(Run& run) {
  std::vector<std::string> records;
  for (int i = 0; i < kTabsFromGeneral; ++i) {
    pressTab(run);
    co_await run.wait(kAfterTab);
    records.push_back(focusedRecord(run));
  }
  co_return records;
}

// Tabs (`tabs` at most, `wait` after each) until the focus rests on `id`, then presses Space.
// Space is pressed only on `id`: pressed on whatever else held the focus it could change one of
// the user's settings, and the step fails either way.
CheckStep<void> tabToAndPress(Run& run, std::string_view id, int tabs, double wait) {
  for (int i = 0; i < tabs; ++i) {
    // Once the focus is on `id`, the remaining rounds neither press nor wait, so it cannot move on
    // before Space. A focus already there at the start needs no Tab at all.
    if (run.navigation().focused() == id) continue;
    pressTab(run);
    co_await run.wait(wait);
  }
  if (run.navigation().focused() == id) pressSpace(run);
  co_await run.wait(kAfterSpace);
}

CheckStep<bool> spacePressesFocused(Run& run) {
  run.navigation().show(SettingsPage::general);
  co_await tabToAndPress(run, kAlertsEntry, kTabsFromGeneral, kAfterTab);
  // Read before General is shown again, which would overwrite the page that Space opened.
  const bool passed = run.navigation().page() == SettingsPage::alerts;
  run.navigation().show(SettingsPage::general);
  co_return passed;
}

// The ids focus rests on while Tab is pressed `tabs` times on `page`.
CheckStep<std::vector<std::string>> idsReached(Run& run, SettingsPage page, int tabs) {
  run.navigation().show(page);
  co_await run.wait(kAfterShowingPage);
  std::vector<std::string> reached;
  for (int i = 0; i < tabs; ++i) {
    pressTab(run);
    co_await run.wait(kAfterQuickTab);
    if (const auto& focused = run.navigation().focused()) reached.push_back(*focused);
  }
  run.navigation().show(SettingsPage::general);
  co_return reached;
}

std::string joined(const std::vector<std::string>& parts) { return fmt::format("{}", fmt::join(parts, " | ")); }

// Tabs through three pages and compares the stops with what each should offer. For the first two,
// comparing sizes is enough, as `labelsFound` gives at most one label per rule. The third compares
// the lists themselves.
CheckStep<void> checkPageStops(Run& run) {
  const std::vector<std::string> menuBar =
      labelsFound(menuBarStopRules(), co_await idsReached(run, SettingsPage::menuBar, kMenuBarTabs));
  printLine("menu bar stops: " + joined(menuBar));
  run.check("Tab reaches Labels, a form, Move up, Remove and Add", menuBar.size() == menuBarStopRules().size());

  const std::vector<std::string> panel =
      labelsFound(floatingPanelStopRules(), co_await idsReached(run, SettingsPage::floatingPanel, kFloatingPanelTabs));
  printLine("floating panel stops: " + joined(panel));
  run.check("Tab reaches Show, Layout, Size, Shape, Labels, Heat filter, Move, Remove and Add",
            panel.size() == floatingPanelStopRules().size());

  const std::vector<std::string> aiModels =
      expectedReached(aiModelsExpectedStops(), co_await idsReached(run, SettingsPage::aiModels, kAIModelsTabs));
  printLine("AI models stops: " + joined(aiModels));
  // Order counts here: `expectedReached` lists the stops as the focus first met them, so it passes
  // when all of them came in the expected sequence.
  run.check("Tab reaches the fit rule and Open Menu Bar", aiModels == aiModelsExpectedStops());
}

// Repeats the search for the button from the top of the AI models page, this time pressing it; the
// page it leads to is read before General is shown again.
CheckStep<bool> spaceOnOpenMenuBar(Run& run) {
  run.navigation().show(SettingsPage::aiModels);
  co_await run.wait(kAfterShowingPage);
  co_await tabToAndPress(run, kOpenMenuBar, kAIModelsTabs, kAfterQuickTab);
  const bool passed = run.navigation().page() == SettingsPage::menuBar;
  run.navigation().show(SettingsPage::general);
  co_return passed;
}

// The sequence matters: the first Esc has a search to clear and must leave the window open, so
// that the second, with the search empty, can close it. The window is then opened once more for
// Ctrl+W. Key events take effect within the call, so no wait stands between a key and its check.
CheckStep<void> checkClosing(Run& run) {
  run.navigation().setQuery("temp");
  const bool delivered = pressEscape(run);
  run.check("Esc clears a search first", run.navigation().query().empty() && (!delivered || isVisible(run)));
  run.check("Esc closes", pressEscape(run) && !isVisible(run));
  openWindow(run);
  co_await run.wait(kBeforeCloseKey);
  run.check("Ctrl+W closes", pressCloseKey(run) && !isVisible(run));
}

CheckTask runChecks(std::shared_ptr<Run> run) {
  co_await run->wait(settleSeconds);
  const double before = co_await idleCPUPercent(run->timer, run->readingSeconds);
  // Has to come before the window opens: `checkLoginStatus` later expects the same call to return
  // an item.
  run->check("login item not read before the window opens", run->parts.controller.loginItem() == nullptr);
  openWindow(*run);
  co_await run->wait(kAfterOpening);
  // Without a window the steps that need one are replaced by a single failed "opens", and the run
  // still takes its second reading and reports.
  if (!run->window()) {
    run->check("opens", false);
  } else {
    checkFrame(*run);
    run->check("every page opens", co_await everyPageOpens(*run));
    run->check("dark whatever the system", ownsDarkLook(*run->window()->widget()));
    checkLoginStatus(*run);
    const std::vector<std::string> records = co_await tabStops(*run);
    printLine("tab stops: " + joined(records));
    run->check("Tab reaches the sidebar and the page", distinctRecords(records) >= kDistinctStopsWanted);
    run->check("Space presses the focused control", co_await spacePressesFocused(*run));
    co_await checkPageStops(*run);
    run->check("Space on Open Menu bar opens the Menu bar page", co_await spaceOnOpenMenuBar(*run));
    co_await checkClosing(*run);
  }
  // Lets the work of closing die down, so that it does not count as idle cost.
  co_await run->wait(kAfterClosing);
  const double after = co_await idleCPUPercent(run->timer, run->readingSeconds);
  run->check("idle CPU does not rise after closing", idleStaysDown(before, after));
  // The report's own lines come first, then the two readings; the exit status depends on the
  // checks alone.
  std::vector<std::string> lines = run->report.lines();
  lines.push_back("idle CPU before opening: " + twoDecimals(before) + "%");
  lines.push_back("idle CPU after closing: " + twoDecimals(after) + "%");
  finishRun(lines, run->report.exitStatus());
}

}  // namespace

bool StopRule::matches(std::string_view id) const {
  switch (match) {
    case Match::equals: return id == text;
    case Match::beginsWith: return id.starts_with(text);
    case Match::endsWith: return id.ends_with(text);
  }
  // Reached only by a value outside the enum, which then matches nothing.
  return false;
}

// Built once on first use and handed out by reference. Each rule is one kind of control, found by
// a part of its id, as there can be one such control per item on the page. The order here is the
// order of the printed labels.
const std::vector<StopRule>& menuBarStopRules() {
  static const std::vector<StopRule> rules{{"Labels", Match::beginsWith, "Labels."},
                                           {"form", Match::endsWith, ".form"},
                                           {"Move up", Match::endsWith, ".up"},
                                           {"Remove", Match::endsWith, ".remove"},
                                           {"Add", Match::endsWith, ".add"}};
  return rules;
}

// Whole ids are used for single controls, and beginnings for groups in which reaching one member
// is enough, such as one of the shapes.
const std::vector<StopRule>& floatingPanelStopRules() {
  static const std::vector<StopRule> rules{{"Show", Match::equals, "floatingPanel.show"},
                                           {"Layout", Match::equals, "floatingPanel.picker"},
                                           {"Size", Match::equals, "floatingPanel.size"},
                                           {"Shape", Match::beginsWith, "floatingPanel.shape."},
                                           {"Labels", Match::beginsWith, "floatingPanel.labels."},
                                           {"Heat filter", Match::beginsWith, "floatingPanel.heatFilter."},
                                           {"Move", Match::endsWith, ".up"},
                                           {"Remove", Match::endsWith, ".remove"},
                                           {"Add", Match::endsWith, ".add"}};
  return rules;
}

const std::vector<std::string>& aiModelsExpectedStops() {
  // Joins each setting with each part, from "fitTightAbove.less" to "fitCheckContext.more": 4 x 3
  // = 12 ids, and the button makes 13. The order is the Tab order the check demands.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> out;
    for (const char* setting : {"fitTightAbove", "fitKeepFree", "fitCheckSize", "fitCheckContext"}) {
      for (const char* part : {".less", ".value", ".more"}) out.push_back(std::string(setting) + part);
    }
    out.emplace_back(kOpenMenuBar);
    return out;
  }();
  return ids;
}

// Goes through the rules, not the ids, so a label appears once however many ids match it, in rule
// order. Reaching "b.remove", "a.up" and "b.up" gives "Move up", "Remove" with the menu bar rules.
std::vector<std::string> labelsFound(const std::vector<StopRule>& rules, const std::vector<std::string>& reached) {
  std::vector<std::string> found;
  for (const StopRule& rule : rules) {
    if (std::any_of(reached.begin(), reached.end(), [&](const std::string& id) { return rule.matches(id); })) {
      found.push_back(rule.label);
    }
  }
  return found;
}

std::vector<std::string> expectedReached(const std::vector<std::string>& expected,
                                         const std::vector<std::string>& reached) {
  std::vector<std::string> out;
  for (const std::string& id : reached) {
    const bool wanted = std::find(expected.begin(), expected.end(), id) != expected.end();
    // Keeps the first arrival of each wanted id: with a, b and c expected, reaching b, x, a, b
    // gives b, a. A full round of Tabs that starts over therefore adds nothing.
    if (wanted && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

// The set drops repeats: "a", "b", "a" counts as 2.
std::size_t distinctRecords(const std::vector<std::string>& records) {
  return std::set<std::string>(records.begin(), records.end()).size();
}

// The number appears in the printed line and decides no check; a value outside the enum is
// reported like `unavailable`.
int systemLoginStatus(LoginItemStatus status) {
  switch (status) {
    case LoginItemStatus::off: return 0;
    case LoginItemStatus::on: return 1;
    case LoginItemStatus::needsApproval: return 2;
    case LoginItemStatus::unavailable: return 3;
  }
  return 3;
}

// One-sided: a lower reading after closing passes, and so does a rise of exactly the ceiling.
bool idleStaysDown(double before, double after) { return after <= before + idleRiseCeiling; }

// Returns at the run's first wait, and the timer carries it on from there. The timer is held by
// reference, so it has to last until the run ends.
void start(Parts parts, CheckTimer& timer, double readingSeconds) {
  runChecks(std::make_shared<Run>(Run{parts, timer, readingSeconds, {}}));
}

}  // namespace vorbel::SettingsSelfCheck
