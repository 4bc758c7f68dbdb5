#pragma once
// The middle-sized machine card: a header line (status dot, name, pill or caption), three
// reading columns (CPU and GPU load with five-minute sparklines, memory pressure with the used
// amount and a bar) and three smaller columns (CPU and GPU temperature, fan speed). Also the
// pieces the tiny card and the machine widget reuse: the gap between sections, the icon and
// number of one reading, and a one-line footer of network and disk figures.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {

struct MachineCardCompact {
  MachineCardModel model;
  LabelMode labels = LabelMode::both;
  bool operator==(const MachineCardCompact&) const = default;
  View body(BodyContext& cx) const;
};

struct MachineCardCompactFooter {
  MachineCardModel model;
  LabelMode labels = LabelMode::both;
  bool operator==(const MachineCardCompactFooter&) const = default;
  View body(BodyContext& cx) const;
};

// Between card sections: at least 6 points, at most 12.
View CompactGap();

// A reading's icon (holding the slot of the stat's own symbol) and its number.
struct CompactNumber {
  CardReading reading;
  std::string symbolName;
  LabelMode labels = LabelMode::both;
  bool operator==(const CompactNumber&) const = default;
  View body(BodyContext& cx) const;
};

// The pill (when its style has a word), the as-of caption, or "Not set up" of a card header.
View cardHeaderTrailing(const MachineCardModel& model, ColorScheme scheme);

}  // namespace vorbel
