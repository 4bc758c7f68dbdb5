#pragma once
// Two inclusive thresholds in the unit of the reading judged (degrees Fahrenheit for die
// temperatures, a 0-1 share for loads, GiB for swap).
#include "ZidedezUzar/HeatLevel.h"

namespace vorbel {

struct HeatThresholds {
  double warmAt = 0;
  double hotAt = 0;

  // Hot is tested first, so a value at or above hotAt is hot even if warmAt lies above it;
  // not-a-number fails both tests and is calm.
  constexpr HeatLevel level(double value) const {
    if (value >= hotAt) return HeatLevel::hot;
    if (value >= warmAt) return HeatLevel::warm;
    return HeatLevel::calm;
  }

  bool operator==(const HeatThresholds&) const = default;
};

}  // namespace vorbel
