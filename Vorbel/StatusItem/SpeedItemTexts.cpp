/*
 * Builds the title, tooltip and figure of the recorded-speed tray item from one pinned row. The
 * trend is turned into an arrow for the title and into words for the tooltip.
 */
#include "Vorbel/StatusItem/SpeedItemTexts.h"

namespace vorbel {

using Trend = RecordedComparison::Trend;

std::string_view trendArrow(Trend trend) {
  // Several trends share an arrow, so only trendWords tells below from slow, or recovered from
  // above.
  switch (trend) {
    case Trend::unpaired:
    case Trend::baseline: return "";
    case Trend::within: return "\u2192";
    case Trend::below:
    case Trend::slow: return "\u2193";
    case Trend::recovered:
    case Trend::above: return "\u2191";
  }
  return "";
}

std::string_view trendWords(Trend trend) {
  switch (trend) {
    case Trend::unpaired: return "No comparison";
    case Trend::baseline: return "Warm baseline";
    case Trend::within: return "Within warm range";
    case Trend::below: return "Below warm range";
    case Trend::slow: return "Sustained slowdown";
    case Trend::recovered: return "Back in warm range";
    case Trend::above: return "Above warm range";
  }
  return "";
}

SpeedItemTexts speedItemTexts(const std::optional<PinnedSpeedRow>& row) {
  if (!row) return {"Rec \u00B7 \u2013", "No recorded measurement for the pinned model here", "\u2013"};
  std::string title = "Rec ";
  title += trendArrow(row->trend);
  title += ' ';
  title += row->speedText;
  // The index counts from 0 and the text from 1: index 0, "42.1 tok/s" and within give "Recorded
  // request 1, 42.1 tok/s, Within warm range".
  std::string tooltip = "Recorded request " + std::to_string(row->index + 1) + ", " + row->speedText + ", ";
  tooltip += trendWords(row->trend);
  return {title, tooltip, row->figure};
}

}  // namespace vorbel
