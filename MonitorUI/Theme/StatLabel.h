#pragma once
// The name of a stat or a chip part as the user wants it: a symbol, a word, or both.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/ChipPart.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <optional>
#include <string>

namespace vorbel {

struct StatLabelContent {
  std::optional<std::string> symbolName;  // absent when no symbol is shown
  std::optional<std::string> text;        // absent when no word is shown
  std::string accessibilityLabel;         // always the word, so a symbol alone still reads
  bool operator==(const StatLabelContent&) const = default;

  static StatLabelContent make(std::string symbol, std::string word, LabelMode mode);
};

struct StatLabel {
  StatLabelContent content;
  double iconSize = 13;
  double fontSize = 13;
  Color color;
  bool operator==(const StatLabel&) const = default;

  // The stat name's symbol and full name.
  StatLabel(StatKind kind, LabelMode mode, double fontSize, double iconSize, Color color);
  // "CPU" (cpu), "GPU" (custom.graphics.card), "Neural Engine" (brain).
  StatLabel(ChipPart part, LabelMode mode, double fontSize, double iconSize, Color color);

  View body() const;
};

}  // namespace vorbel
