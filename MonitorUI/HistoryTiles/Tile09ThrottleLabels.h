#pragma once
// The smaller views of the throttle spotter: the plate header rows with their chart labels, the
// dashed-line legends, the pill that names the longest slowdown above its band, and the
// readout column with the live clock, the live temperature and a callout about the window.
#include "MonitorUI/HistoryTiles/Tile09ThrottleModel.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Layout.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <optional>
#include <utility>
#include <vector>

namespace vorbel {

// A plate's chart label: the GPU's card symbol (for the GPU), the stat's symbol and its name.
View tile09ChartLabel(StatKind kind, bool gpu, DetailChartSize size);
// The temperature plate's header: its label and, with thresholds, the hot legend.
View tile09TempHeaderRow(const Tile09ThrottleModel& model, DetailChartSize size, Color hotColor);
// The clock plate's header: its label, the slowed pill over the widest band and the full-speed
// legend, laid out by Tile09ClockLabelRow.
View tile09ClockHeaderRow(const Tile09ThrottleModel& model, DetailChartSize size, const Theme::Colors& colors);

// Lays out the clock label, the pill (or a clear 0 x 0 view) and the optional legend.
struct Tile09ClockLabelRow {
  Tile09ThrottleModel model;
  DetailChartSize size;

  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;

  // The pill's centre over the widest visible band, kept clear of the label and the plot's
  // ends; none without a visible band.
  static std::optional<double> pillCenter(const std::vector<std::pair<double, double>>& bands, double maxCenter,
                                          double width, double minCenter);
  bool operator==(const Tile09ClockLabelRow&) const = default;
};

// A short dashed line and its text.
struct Tile09ThresholdLegend {
  std::string text;
  Color color;
  double lineOpacity = 1;
  std::optional<Color> lineColor;

  View body(BodyContext& cx) const;
  bool operator==(const Tile09ThresholdLegend&) const = default;
};

struct Tile09SlowedPill {
  ClockSlowdown reason;

  View body(BodyContext& cx) const;
  bool operator==(const Tile09SlowedPill&) const = default;
};

struct Tile09ThrottleReadoutView {
  Tile09ThrottleReadout readout;

  View body(BodyContext& cx) const;
  bool operator==(const Tile09ThrottleReadoutView&) const = default;
};

}  // namespace vorbel
