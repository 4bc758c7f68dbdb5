#pragma once
// The second tray item's texts: the decode speed of the pinned model's latest recorded request
// and an arrow for how it compares with the model's warm range; the tooltip (also the spoken
// label) says the same in words. A square icon shows the speed's number alone.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ZidedezUzar/LocalAI/RecordedComparison.h"

namespace vorbel {

struct SpeedItemTexts {
  std::string title;
  std::string tooltip;
  // The speed's number alone, what a square tray icon has room for; an en dash without one.
  std::string figure;
  bool operator==(const SpeedItemTexts&) const = default;
};

// The pinned model's row in the loaded comparison: its index, its trend, the speed text of its
// request ("42.1 tok/s", or "Speed unavailable") and that speed's number alone ("42.1", or an
// en dash).
struct PinnedSpeedRow {
  std::size_t index = 0;
  RecordedComparison::Trend trend = RecordedComparison::Trend::unpaired;
  std::string speedText;
  std::string figure;
};

// The arrow in the title (empty for no comparison and the baseline) and the words in the
// tooltip.
std::string_view trendArrow(RecordedComparison::Trend trend);
std::string_view trendWords(RecordedComparison::Trend trend);

// Texts for the pinned row; without one (no run of the pinned model matches), the dash title
// and "No recorded measurement for the pinned model here".
SpeedItemTexts speedItemTexts(const std::optional<PinnedSpeedRow>& row);

}  // namespace vorbel
