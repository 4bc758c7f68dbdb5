#pragma once
// The dropdown self-check's checks of the detail window: it opens and closes, shows this Mac,
// keeps its size, stops its charts while hidden or closed and starts them again when shown,
// keeps its scroll position, and costs little idle CPU while open. They drive the application's
// own detail window through the window router and find it by its title; a window that is never
// found yields no result and prints nothing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "Vorbel/SelfCheck/CheckReport.h"
#include "Vorbel/SelfCheck/CheckTask.h"

namespace vorbel {

class WindowRouter;

struct DetailChecks {
  static constexpr double costCeiling = 3.5;  // points of one core

  WindowRouter& router;
  CheckTimer& timer;
  double readingSeconds;
  IOReportDemand* ioReport;  // may be absent
  std::function<void(const std::string&)> print;

  struct WindowOutcome {
    std::vector<CheckResult> results;
    std::optional<double> reading;  // idle CPU with the window open
  };

  CheckStep<std::vector<CheckResult>> checkOpensAndCloses();
  CheckStep<WindowOutcome> checkWindow();
  // `closed`: the reading with the window closed and IOReport held; `open`: with it open.
  CheckStep<CheckResult> checkCost(double closed, double open);
};

}  // namespace vorbel
