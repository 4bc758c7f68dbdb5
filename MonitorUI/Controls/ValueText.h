#pragma once
// Figures with their unit: ValueTextLabel draws number and unit on one baseline with digits of
// equal width; ValueText wraps it and keeps once-a-second figures steady (SteadyReadout).
#include "MonitorUI/Controls/SteadyReadout.h"
#include "MonitorUI/Controls/ValueTextContent.h"
#include "Platform/ViewKit/View.h"

#include <optional>

namespace vorbel {

struct ValueTextLabel {
  ValueTextContent content;
  double numberSize = 13;
  FontWeight numberWeight = FontWeight::regular;
  double unitSize = 13;
  FontWeight unitWeight = FontWeight::regular;
  Color color;                      // the number, and the unit unless unitColor is given
  std::optional<Color> unitColor;
  double unitGap = 0;               // none before "%" and degree units
  std::optional<double> tracking;   // absent: Theme::numberTracking of the number size
  Color missingColor;               // the number when the reading is missing
  ColorScheme colorScheme = ColorScheme::dark;  // the scheme rolling digits render their glyphs in
  bool numberRolls = false;         // rolling digits over a transparent number that keeps its space
  bool operator==(const ValueTextLabel&) const = default;

  // The space between number and unit.
  double spacing() const;
  // This label showing another number text in another colour: the content rebuilt from that
  // text and this unit as ValueText builds it, the number visible.
  ValueTextLabel withNumber(const std::string& number, Color color) const;
  View body() const;
};

struct ValueText {
  ValueTextContent content;
  double numberSize;
  FontWeight numberWeight;
  double unitSize;
  FontWeight unitWeight;
  Color color;
  std::optional<Color> unitColor;
  double unitGap;
  bool operator==(const ValueText&) const = default;

  ValueText(const StatText& text, double numberSize, double unitSize, FontWeight numberWeight, FontWeight unitWeight,
            Color color, std::optional<Color> unitColor, double unitGap);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
