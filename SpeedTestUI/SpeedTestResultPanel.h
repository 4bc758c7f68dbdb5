#pragma once
// What one finished test found, in words and numbers: the verdict with its reasons, the decode
// speed, a grid of the other figures and, for a sustained test, its own figures. No background
// of its own; its callers give it 360 points.
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/View.h"
#include "SpeedTestEngine/SpeedTestResult.h"
#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel {

struct SpeedTestResultPanel {
  SpeedTestResult result;

  bool operator==(const SpeedTestResultPanel&) const = default;
  View body(BodyContext& cx) const;
};

// One label and figure of a grid: the missing figure in the off colour; spoken as one element.
GridRow speedTestFigureRow(const std::string& label, const StatText& figure, const EnvironmentValues& environment);

}  // namespace vorbel
