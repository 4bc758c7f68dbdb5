#pragma once
// What one finished test found, in words and numbers: the verdict with its reasons, the decode
// speed, a grid of the other figures and, for a sustained test, its own figures. No background
// of its own; its callers give it 360 points.
#include "Platform/ViewKit/View.h"
#include "SpeedTestEngine/SpeedTestResult.h"
#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel {

struct SpeedTestResultPanel {
  SpeedTestResult result;

  bool operator==(const SpeedTestResultPanel&) const = default;
  View body(BodyContext& cx) const;
};

// A row of a figure table: its label and values in columns, read as one element.
View speedTestTableRow(const std::string& label, double labelWidth, ViewList values, double valueWidth,
                       const std::string& spoken, const EnvironmentValues& environment);
// A figure's value: the missing figure in the off colour.
View speedTestValue(const std::string& text, bool missing, const EnvironmentValues& environment);

}  // namespace vorbel
