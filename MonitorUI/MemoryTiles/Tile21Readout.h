#pragma once
// The large figure beside a memory chart: number and unit, an optional caption, and the
// pressure's state mark; sized by the detail chart size from the environment.
#include "MonitorUI/Theme/StateStyle.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>

namespace vorbel {

struct Tile21Readout {
  StatText number;
  StateStyle style;
  std::optional<std::string> caption;

  // The readout's width for a chart size: max(76, space(88)).
  static double width(const EnvironmentValues& environment);

  View body(BodyContext& cx) const;
  bool operator==(const Tile21Readout&) const = default;
};

// The key of the three pressure looks ("Pressure:" Normal, Tight, Critical) under the memory
// charts; sized by the detail chart size.
struct PressureLegend {
  View body(BodyContext& cx) const;
  bool operator==(const PressureLegend&) const = default;
};

}  // namespace vorbel
