#pragma once
// The line above a chart's plot: what it measures, with its symbol, and its time window.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <optional>
#include <string>

namespace vorbel {

// Type and spacing scale with the detail window's chart size.
struct ChartHeader {
  std::string measure;        // what the chart shows, such as a stat name
  std::string measureSymbol;  // a system symbol, or "custom." for one of ours
  std::optional<std::string> window;  // the time window, on the right
  LabelMode labels = LabelMode::both;

  // One row: the measure (symbol, name or both), a spacer, the window. Read as one element,
  // "measure, last window", with the header trait.
  View body(BodyContext& cx) const;
  std::string spokenLabel() const;
  bool operator==(const ChartHeader&) const = default;

  // The Mac symbol of a machine's model line ("Mac mini", "Mac Studio"...); a laptop otherwise.
  static std::string machineSymbol(const MachineInfo& model);
};

}  // namespace vorbel
