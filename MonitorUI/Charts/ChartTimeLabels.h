#pragma once
// The row of time labels under a chart, from the start of its window ("1 h ago") to "Now".
#include "Platform/ViewKit/View.h"

#include <string>
#include <vector>

namespace vorbel {

struct ChartTimeLabelStyle {
  enum class Kind { every, everyMinute, ends, halves };
  Kind kind = Kind::ends;
  int minutes = 0;  // of `every`

  static ChartTimeLabelStyle every(int minutes) { return {Kind::every, minutes}; }
  static ChartTimeLabelStyle everyMinute() { return {Kind::everyMinute}; }
  static ChartTimeLabelStyle ends() { return {Kind::ends}; }
  static ChartTimeLabelStyle halves() { return {Kind::halves}; }
  bool operator==(const ChartTimeLabelStyle&) const = default;
};

namespace ChartTimeLabelText {

// A span of minutes: "5 min", "90 min", or whole hours as "1 h", "24 h".
std::string span(int minutes);
// The label of one hour, shared by the one-hour range and the memory timeline.
const std::string& oneHour();
// Oldest (left) to now (right): the start as a span with " ago", minutes ago as plain numbers
// in between, and "Now".
std::vector<std::string> labels(int minutes, ChartTimeLabelStyle style);

}  // namespace ChartTimeLabelText

// The label row: spread evenly across the plot's width, falling back to every other label and
// then to the two ends when the labels would crowd. Sizes follow the chart size.
struct ChartTimeLabels {
  std::vector<std::string> labels;  // left to right; an empty one holds a place without text

  ChartTimeLabels(int minutes, ChartTimeLabelStyle style) : labels(ChartTimeLabelText::labels(minutes, style)) {}
  explicit ChartTimeLabels(std::vector<std::string> labels) : labels(std::move(labels)) {}

  // A tile's grid draws its time lines for this many labels.
  int count() const { return static_cast<int>(labels.size()); }
  View body(BodyContext& cx) const;
  bool operator==(const ChartTimeLabels&) const = default;
};

}  // namespace vorbel
