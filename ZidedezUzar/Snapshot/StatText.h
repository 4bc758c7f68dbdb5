#pragma once
#include <string>

namespace vorbel {

// A reading as shown: the figure and its unit (the unit may be empty).
struct StatText {
  std::string number;
  std::string unit;

  // "–" (U+2013) with no unit: a reading that cannot be shown.
  static StatText missing() { return {"\u2013", ""}; }
  bool isMissing() const { return unit.empty() && number == "\u2013"; }

  bool operator==(const StatText&) const = default;
};

}  // namespace vorbel
