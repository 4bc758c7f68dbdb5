/*
 * Drives the application's own detail window through open, resize, minimize, restore, close and
 * reopen, and turns what it sees into named results. Each step acts through the router or the
 * widget, suspends on the timer so the main loop can react, then reads the state back. The steps
 * share one window and build on each other: a scroll position set early is compared after
 * restoring and again after reopening. Idle CPU readings taken here feed the cost check, which
 * measures a second pair before it fails.
 */
#include "Vorbel/SelfCheck/DetailWindowChecks.h"

#include <QWidget>

#include <cmath>

#include <fmt/format.h>

#include "Vorbel/SelfCheck/IdleCPU.h"
#include "Vorbel/SelfCheck/WindowProbe.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {
namespace {

constexpr std::string_view kTitle = "Details";
constexpr double kShortWait = 0.3;

QWidget* visibleDetailWindow() { return WindowProbe::visibleWindowTitled(kTitle); }

// Cuts the fraction off toward zero, so 99.7 prints as "99"; for the printed lines, while the
// checks compare the full values.
std::string wholeOrNone(const std::optional<double>& points) {
  return points ? std::to_string(long(std::trunc(*points))) : "none";
}

// Scrolls the grid down by up to 100 pt when it reaches more than 1 pt below its visible part;
// the position then, or none.
std::optional<double> scrollDown(DetailWindow& detail) {
  // With 40 pt to scroll it goes to 40, with 250 pt to 100. The position is read back from the
  // window, so the caller compares what was reached, not what was asked for.
  const double excess = detail.scrollableHeight();
  if (excess <= 1) return std::nullopt;
  detail.scrollTo(std::min(excess, 100.0));
  return detail.scrollPosition();
}

}  // namespace

CheckStep<std::vector<CheckResult>> DetailChecks::checkOpensAndCloses() {
  router.showDetail(MachineID::thisMac());
  co_await sleepFor(timer, kShortWait);
  QWidget* window = visibleDetailWindow();
  DetailWindow* detail = router.windows().detail;
  if (!window || !detail) co_return {};
  // Both pointers are read again after the close, so closing has to hide the widget and leave it
  // and its DetailWindow alive.
  window->close();
  co_await sleepFor(timer, kShortWait);
  co_return {{"detail window opens and closes", !window->isVisible() && !detail->isSeen()}};
}

CheckStep<DetailChecks::WindowOutcome> DetailChecks::checkWindow() {
  WindowOutcome out;
  router.showDetail(MachineID::thisMac());
  co_await sleepFor(timer, kShortWait);
  QWidget* window = visibleDetailWindow();
  DetailWindow* detail = router.windows().detail;
  if (!window || !detail) co_return out;
  // Captures `out` by reference; that holds across the waits because `out` lives in the
  // coroutine's frame.
  const auto check = [&out](std::string name, bool passed) { out.results.push_back({std::move(name), passed}); };
  check("detail window reopens", true);
  check("detail window counts as seen", detail->isSeen());
  check("detail window gets this Mac's entry and history", detail->showsEntryAndHistory(MachineID::thisMac()));

  // Asks for less than the window's least size: the check passes when the window refuses and its
  // content stays at 1000 x 700 or more.
  window->resize(600, 400);
  co_await sleepFor(timer, kShortWait);
  const QRect content = window->contentsRect();
  print(fmt::format("detail window after shrinking to 600 x 400: {} x {}", content.width(), content.height()));
  check("detail window keeps 1000 x 700", content.width() >= 999.5 && content.height() >= 699.5);

  // Measured before the grid is scrolled and the window hidden, so the reading covers a plainly
  // open window.
  out.reading = co_await idleCPUPercent(timer, readingSeconds);
  const std::optional<double> beforeHiding = scrollDown(*detail);

  window->showMinimized();
  check("miniaturized detail window stops its charts", co_await waitUntil(timer, [&] { return !detail->isSeen(); }));
  window->showNormal();
  check("restored detail window starts its charts", co_await waitUntil(timer, [&] { return detail->isSeen(); }));
  co_await sleepFor(timer, kShortWait);
  const std::optional<double> afterRestoring = detail->scrollPosition();
  print("detail scroll before hiding: " + wholeOrNone(beforeHiding) + ", after: " + wholeOrNone(afterRestoring));
  // Needs a position above 0: a grid too short to scroll gives none, and 0 before and after would
  // prove nothing about keeping it.
  check("detail window keeps its scroll position after being hidden",
        beforeHiding && afterRestoring && std::abs(*beforeHiding - *afterRestoring) < 0.5 && *beforeHiding > 0);

  window->close();
  co_await sleepFor(timer, kShortWait);
  check("closed detail window stops its charts", !detail->isSeen());

  router.showDetail(MachineID::thisMac());
  co_await sleepFor(timer, kShortWait);
  const std::optional<double> afterReopening = detail->scrollPosition();
  print("detail scroll after closing and reopening: " + wholeOrNone(afterReopening));
  check("reopened detail window keeps its scroll position",
        afterRestoring && afterReopening && std::abs(*afterReopening - *afterRestoring) < 0.5 && *afterRestoring > 0);
  check("reopened detail window starts its charts", detail->isSeen());
  window->close();
  co_await sleepFor(timer, kShortWait);
  co_return out;
}

CheckStep<CheckResult> DetailChecks::checkCost(double closed, double open) {
  const std::string name = fmt::format("detail window open costs at most {:.1f} points over closed", costCeiling);
  const auto pair = [](double closedPart, double openPart, double load) {
    return fmt::format("closed at 1 Hz {:.2f}, open {:.2f}, cost {:.2f}, load average {:.2f}", closedPart, openPart,
                       openPart - closedPart, load);
  };
  // With 1.0 closed and 4.2 open the cost is 3.2 and passes at once; with 5.0 open it is 4.0, and
  // a second pair decides alone.
  if (open - closed <= costCeiling) {
    print("detail ceiling: " + pair(closed, open, oneMinuteLoadAverage()));
    co_return CheckResult{name, true};
  }
  print("detail ceiling, first pair over: " + pair(closed, open, oneMinuteLoadAverage()));
  // Holds IOReport during the closed reading and releases it before the window opens, the same
  // conditions as in the first pair.
  if (ioReport) ioReport->set(IOReportParts::all(), IOReportDemand::Viewer::selfCheck);
  const double secondClosed = co_await idleCPUPercent(timer, readingSeconds);
  if (ioReport) ioReport->set(IOReportParts::none(), IOReportDemand::Viewer::selfCheck);
  router.showDetail(MachineID::thisMac());
  co_await sleepFor(timer, kShortWait);
  // The earlier checks left the grid scrolled and the window keeps its position, so it goes back
  // to the top before the open reading.
  if (visibleDetailWindow() && router.windows().detail) router.windows().detail->scrollTo(0);
  const double secondOpen = co_await idleCPUPercent(timer, readingSeconds);
  if (QWidget* window = visibleDetailWindow()) {
    window->close();
    co_await sleepFor(timer, kShortWait);
  }
  print("detail ceiling, second pair: " + pair(secondClosed, secondOpen, oneMinuteLoadAverage()));
  co_return CheckResult{name, secondOpen - secondClosed <= costCeiling};
}

}  // namespace vorbel
