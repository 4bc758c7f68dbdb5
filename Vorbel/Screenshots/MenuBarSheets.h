#pragma once
// The two picture sheets of the menu-bar set: a titled table whose rows draw one strip model
// twice, on the dark and on the light menu bar, on the charts' dark ground.
#include <string>
#include <vector>

#include "Platform/ViewKit/View.h"
#include "Vorbel/Screenshots/MenuBarScreenshots.h"
#include "ZidedezUzar/Layouts/MenuBarLabels.h"
#include "ZidedezUzar/Layouts/MenuBarStyle.h"

namespace vorbel {

// A preset layout for each heat level, a machine not heard from, and word labels.
struct MenuBarSheet {
  MenuBarStyle style = MenuBarStyle::bars;

  bool operator==(const MenuBarSheet&) const = default;
  View body() const;
};

// "Tray strip, stats that start hidden": seventeen sample rows.
struct MenuBarNewItemsSheet {
  using Moment = MenuBarScreenshots::Moment;

  struct Row {
    std::string label;
    MenuBarLayout layout;
    Moment moment = Moment::calm;
    MenuBarLabels labels = MenuBarLabels::icons;
    bool brambelReported = true;  // the sample machine has sent a snapshot
    bool ollamaAnswers = true;    // the snapshot holds an Ollama part
    RunnerState runner;
  };

  static std::vector<Row> rows();
  // The row's board: the moment's snapshot with its Ollama part and runner, or still waiting.
  static MachineBoard board(const Row& row);

  bool operator==(const MenuBarNewItemsSheet&) const = default;
  View body() const;
};

}  // namespace vorbel
