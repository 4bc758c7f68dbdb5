#pragma once
// What a tile whose span does not follow the range picker says about it under its chart.
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>

namespace vorbel {

struct HistoryRangeNote {
  enum class Kind { fixed, liveOnly };
  Kind kind = Kind::liveOnly;
  std::string span;                     // what the chart always shows ("24 h"; "5 min" of live data)
  std::optional<HistoryRange> matches;  // of `fixed`: the range at which the chart agrees with the picker

  static HistoryRangeNote fixed(std::string span, std::optional<HistoryRange> matches) {
    return {Kind::fixed, std::move(span), matches};
  }
  // A chart of the newest live seconds; most show five minutes of them.
  static HistoryRangeNote liveOnly(std::string span = "5 min") { return {Kind::liveOnly, std::move(span), std::nullopt}; }

  // The sentence shown at a range, or none where the chart agrees with the picker.
  std::optional<std::string> text(HistoryRange range) const;

  bool operator==(const HistoryRangeNote&) const = default;
};

// The tile with the note for the environment's range below it, spaced by the chart size's
// tile gap.
struct HistoryRangeNoteModifier {
  View content;
  HistoryRangeNote note;

  View body(BodyContext& cx) const;
  bool operator==(const HistoryRangeNoteModifier&) const = default;
};

}  // namespace vorbel
