#pragma once
// The small marks every card form draws: the status dot with its halo, the stat icon that can
// turn into a state shape, the caption above a reading, and the two records that size them.
// Each card passes its own sizes; the pieces follow the user's label mode.
#include "MonitorUI/Theme/StateStyle.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <functional>
#include <optional>
#include <string>

namespace vorbel {

struct CardMetrics {
  double dotSize = 8;
  double dotHalo = 3;
  bool haloTakesSpace = false;  // else the halo draws outside the dot's layout box
  double iconSize = 13;
  bool operator==(const CardMetrics&) const = default;
};

struct CardLabelMetrics {
  double iconSize = 13;
  double textSize = 12;
  double gap = 3;
  double height = 16;
  bool operator==(const CardLabelMetrics&) const = default;
};

struct CardDot {
  StateStyle style;  // its colour, tint and whether it is hollow
  CardMetrics metrics;
  bool operator==(const CardDot&) const = default;
  View body() const;
};

struct CardIcon {
  std::string symbolName;
  Color color;
  LabelMode labels = LabelMode::both;
  double size = 13;
  bool isStateShape = false;               // a warm or hot shape: shows in its slot even in text mode
  std::optional<std::string> slotSymbol;   // whose width the icon always takes
  bool operator==(const CardIcon&) const = default;
  View body() const;
};

struct CardLabel {
  std::optional<std::string> symbolName;
  std::string text;
  LabelMode labels = LabelMode::both;
  CardLabelMetrics metrics;
  bool operator==(const CardLabel&) const = default;
  View body(BodyContext& cx) const;
};

// A symbol image at a size, medium weight, in a colour: "custom." names from the resource folder.
View symbolImage(const std::string& name, double size, Color color);

// A machine's name as a plain-style button that opens its details, with the hint "Opens details".
View detailButton(View label, std::function<void()> action);

}  // namespace vorbel
